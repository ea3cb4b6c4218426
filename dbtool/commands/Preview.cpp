// kalvoreth-db preview: what kalvoreth with the same switches would do to the installation,
// changing nothing.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "dbtool/CommandArguments.h"
#include "dbtool/CommandOutput.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/preview/MergePreview.h"
#include "dbtool/preview/PreviewMap.h"
#include "dbtool/text/JsonWriter.h"

namespace {

// Gives the word for a change, shared by the record lines of the text and the "action" member of
// the JSON, so a new wording changes both outputs. A value outside the four cases falls through to
// an empty string, which keeps the result valid for %s.
const char* ActionName(MergeChange change) {
  switch (change) {
    case MergeChange::kAdded:
      return "add";
    case MergeChange::kReplaced:
      return "replace";
    case MergeChange::kDeleted:
      return "delete";
    case MergeChange::kAlreadyDeleted:
      return "already deleted";
  }
  return "";
}

// The message without the line feed some messages end in.
std::string MessageLine(const LocatedException& error) {
  // Works on a copy, so the exception keeps its text. Every trailing line feed goes, not just one:
  // "abc\n\n" gives "abc". The empty() test must come first, since back() on an empty string is
  // undefined, as with a message of line feeds alone.
  std::string message = error.Message();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// Prints a block per file and then one closing sentence, built from the count of files that were
// reached without an error and the file that carries one. With three files where the second fails
// and the third is not reached, it ends in "stop at" the second, "after merging 1 DEX file".
void PrintText(std::span<const DexPreview> previews) {
  int merged = 0;
  const DexPreview* stop = nullptr;
  for (const DexPreview& preview : previews) {
    if (!preview.reached) {
      MessageSink::Instance().Print("%s: not reached\n", preview.dex.c_str());
      continue;
    }
    // Without a database name there is nothing to count against, so the heading is the file name
    // alone; details and an error can still follow below it.
    if (preview.database.empty()) {
      MessageSink::Instance().Print("%s:\n", preview.dex.c_str());
    } else {
      MessageSink::Instance().Print(
          "%s into DATABASE\\%s: %i to add, %i to replace, %i to delete, %i already deleted\n",
          preview.dex.c_str(), preview.database.c_str(), preview.Count(MergeChange::kAdded),
          preview.Count(MergeChange::kReplaced), preview.Count(MergeChange::kDeleted),
          preview.Count(MergeChange::kAlreadyDeleted));
    }
    if (preview.recordSize)
      MessageSink::Instance().Print("  record size %i -> %i bytes: the DEX file would be rewritten\n",
                                    preview.recordSize->from, preview.recordSize->to);
    for (const RunwayKeyChange& change : preview.runwayKeys)
      MessageSink::Instance().Print("  runway key %s -> %s for airport %s runway %s\n", change.oldKey.c_str(),
                                    change.newKey.c_str(), change.airport.c_str(), change.runway.c_str());
    if (!preview.runwayKeys.empty())
      MessageSink::Instance().Print("  the DEX file would be rewritten with the new runway keys\n");
    for (const PreviewedChange& change : preview.changes)
      MessageSink::Instance().Print("  %s %s\n", ActionName(change.change), change.key.c_str());
    if (preview.error) {
      MessageSink::Instance().Print("  the run stops here with error 0x%x: %s\n",
                                    static_cast<unsigned>(preview.error->Code()),
                                    MessageLine(*preview.error).c_str());
      // Points into the caller's span, so it stays valid for the closing sentence after the loop.
      stop = &preview;
    } else {
      // A file counts as merged even when it lists no changes; one not reached has already left
      // the loop body.
      ++merged;
    }
  }
  const char* files = merged == 1 ? "file" : "files";
  if (stop != nullptr) {
    MessageSink::Instance().Print("The run would stop at %s, after merging %i DEX %s.\n", stop->dex.c_str(),
                                  merged, files);
  } else {
    MessageSink::Instance().Print("The run would merge %i DEX %s.\n", merged, files);
  }
}

void NumberMember(JsonWriter& json, const char* key, std::int64_t value) {
  json.Key(key);
  json.Number(value);
}

// For text taken from records. It goes through Windows1252String, like the database name, while
// the DEX path and the error message go through String.
void Latin1Member(JsonWriter& json, const char* key, std::string_view value) {
  json.Key(key);
  json.Windows1252String(value);
}

// Writes the same members for every file, reached or not, so a reader can rely on them: what is
// absent becomes null or an empty array. The position of a record is the exception.
void WriteDexObject(JsonWriter& json, const DexPreview& preview) {
  json.BeginObject();
  json.Key("dex");
  json.String(preview.dex);
  json.Key("reached");
  json.Bool(preview.reached);
  json.Key("database");
  if (preview.database.empty()) {
    json.Null();
  } else {
    json.Windows1252String(preview.database);
  }
  NumberMember(json, "add", preview.Count(MergeChange::kAdded));
  NumberMember(json, "replace", preview.Count(MergeChange::kReplaced));
  NumberMember(json, "delete", preview.Count(MergeChange::kDeleted));
  NumberMember(json, "alreadyDeleted", preview.Count(MergeChange::kAlreadyDeleted));
  json.Key("recordSize");
  if (preview.recordSize) {
    json.BeginObject();
    NumberMember(json, "from", preview.recordSize->from);
    NumberMember(json, "to", preview.recordSize->to);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("runwayKeys");
  json.BeginArray();
  for (const RunwayKeyChange& change : preview.runwayKeys) {
    json.BeginObject();
    Latin1Member(json, "oldKey", change.oldKey);
    Latin1Member(json, "newKey", change.newKey);
    Latin1Member(json, "airport", change.airport);
    Latin1Member(json, "runway", change.runway);
    json.EndObject();
  }
  json.EndArray();
  json.Key("records");
  json.BeginArray();
  for (const PreviewedChange& change : preview.changes) {
    json.BeginObject();
    json.Key("action");
    json.String(ActionName(change.change));
    Latin1Member(json, "key", change.key);
    // Latitude and longitude appear together or not at all; they are left out rather than set to
    // null.
    if (change.position) {
      json.Key("latitude");
      json.Number(change.position->latitude);
      json.Key("longitude");
      json.Number(change.position->longitude);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("error");
  if (preview.error) {
    json.BeginObject();
    // A plain JSON number, where the text output shows hexadecimal: 0x40001 there is 262145 here.
    NumberMember(json, "code", preview.error->Code());
    json.Key("message");
    json.String(MessageLine(*preview.error));
    json.EndObject();
  } else {
    json.Null();
  }
  json.EndObject();
}

// One writer spans all the files, so the pieces taken from it join into a single array. Taking the
// text must not be mixed with starting a new writer, or the commas and brackets between files
// would be lost.
void PrintJson(std::span<const DexPreview> previews) {
  JsonWriter json;
  json.BeginArray();
  for (const DexPreview& preview : previews) {
    WriteDexObject(json, preview);
    // Streamed file by file: a world-sized preview lists tens of thousands of records.
    MessageSink::Instance().Print("%s", json.TakeText().c_str());
  }
  json.EndArray();
  // Hands on the closing bracket, and for an empty list the whole array. The text is an argument
  // to "%s" because a percent sign in a key would otherwise be read as a conversion.
  MessageSink::Instance().Print("%s", json.TakeText().c_str());
}

void WriteMap(const std::string& path, std::span<const DexPreview> previews, platform::Platform& os) {
  const std::string svg = DrawPreviewMap(previews);
  WriteOutputFile(path, std::as_bytes(std::span(svg)), os);
}

}  // namespace

int RunPreview(const CommandContext& context) {
  const CommandArguments& arguments = context.arguments;
  MergeOptions options;
  // flag[1] is the character after the dash, so "-R" passes 'R'. The switches apply in this fixed
  // order, whatever their order on the command line.
  for (const char* flag : {"-S", "-R", "-1"})
    if (arguments.Has(flag)) ApplyMergeSwitch(flag[1], options);
  const std::optional<std::string> mapPath = arguments.Value("--svg");

  // Held in a named variable so that it lasts until the function returns, through the preview, the
  // map and the printing.
  const InstallationLock lock = OpenInstallation(context);
  const std::vector<DexPreview> previews =
      PreviewRun(arguments.Operands(), options, mapPath ? MapDetail::kMap : MapDetail::kNone, context.os);

  // The map comes in addition to the text or JSON, not in place of it.
  if (mapPath) WriteMap(*mapPath, previews, context.os);
  if (arguments.Has("--json")) {
    PrintJson(previews);
  } else {
    PrintText(previews);
  }
  // The status reports what the run would meet: one file with an error is enough for
  // kProblemsStatus, though the preview itself has completed and printed.
  const bool stops = std::any_of(previews.begin(), previews.end(),
                                 [](const DexPreview& previewed) { return previewed.error.has_value(); });
  return stops ? kProblemsStatus : kSuccessStatus;
}
