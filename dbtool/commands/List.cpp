// kalvoreth-db list: the entries of one archive in directory order, with its format and description.
#include <string>

#include "common/MessageSink.h"
#include "dbtool/ArchiveOperand.h"
#include "dbtool/Commands.h"
#include "dbtool/text/IsoTime.h"
#include "dbtool/text/JsonWriter.h"
#include "dbtool/text/NumberText.h"

namespace {

// Builds the format name from the version number: version 3 gives "POD3".
std::string Format(const PodFile& archive) { return "POD" + std::to_string(archive.GetVersion()); }

// Prints a heading line, then a table in which header and rows share the same column widths, so a
// change to one format string needs the same change in the other.
void PrintText(const PodFile& archive, const std::string& path) {
  MessageSink::Instance().Print("%s: %s, \"%s\", %s %s\n", path.c_str(), Format(archive).c_str(),
                                archive.GetDescription().c_str(), WithThousands(archive.GetCount()).c_str(),
                                archive.GetCount() == 1 ? "entry" : "entries");
  MessageSink::Instance().Print("%13s  %-19s  %s\n", "BYTES", "TIME", "NAME");
  for (int index = 0; index < archive.GetCount(); ++index) {
    const PodEntry entry = archive.GetEntry(index);
    // The copy into std::string gives "%s" a terminated text, and the temporaries live until Print
    // returns.
    MessageSink::Instance().Print("%13s  %-19s  %s\n", WithThousands(entry.GetSize()).c_str(),
                                  IsoTime(entry.GetTimeStamp()).c_str(),
                                  std::string(entry.GetName()).c_str());
  }
}

// Unlike the table, this leaves out the path and writes sizes as plain numbers without separators.
// The description and the entry names are text from the archive, so they go through
// Windows1252String.
void PrintJson(const PodFile& archive) {
  JsonWriter json;
  json.BeginObject();
  json.Key("format");
  json.String(Format(archive));
  json.Key("description");
  json.Windows1252String(archive.GetDescription());
  json.Key("entries");
  json.BeginArray();
  for (int index = 0; index < archive.GetCount(); ++index) {
    const PodEntry entry = archive.GetEntry(index);
    json.BeginObject();
    json.Key("name");
    json.Windows1252String(entry.GetName());
    json.Key("size");
    json.Number(std::int64_t{entry.GetSize()});
    json.Key("time");
    json.String(IsoTime(entry.GetTimeStamp()));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  MessageSink::Instance().Print("%s", json.TakeText().c_str());
}

}  // namespace

int RunList(const CommandContext& context) {
  // Needs at least one operand, as front() on an empty list is undefined. `opened` holds both the
  // archive and its path until printing is done.
  const ArchiveOperand opened = OpenArchiveOperand(context.arguments.Operands().front(), context);
  if (context.arguments.Has("--json")) {
    PrintJson(opened.archive);
  } else {
    PrintText(opened.archive, opened.path);
  }
  return kSuccessStatus;
}
