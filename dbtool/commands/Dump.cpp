// kalvoreth-db dump: a database or DEX file as CSV or JSON, one row or object per record.
#include <span>
#include <string>
#include <vector>

#include "DbLib/DeletionRecord.h"
#include "DbLib/ZelDb.h"
#include "dbtool/CommandOutput.h"
#include "dbtool/Commands.h"
#include "dbtool/DatabaseSource.h"
#include "dbtool/Installation.h"
#include "dbtool/text/CsvWriter.h"
#include "dbtool/text/FieldValues.h"
#include "dbtool/text/JsonWriter.h"
#include "dbtool/text/Windows1252.h"

namespace {

// Output is handed on in pieces of this many records, so that a large database is never held
// twice in memory, and each piece (tens of kilobytes) stays small enough for the allocator to
// reuse its memory rather than map fresh pages every time.
constexpr std::int32_t kRecordsPerPiece = 512;

// Returns the template's field names as UTF-8, for the first row or the members.
std::vector<std::string> FieldNames(const ZelDbTemplate& dbTemplate) {
  std::vector<std::string> names;
  for (const ZelDbTemplateEntry& field : dbTemplate.Entries()) {
    names.emplace_back();
    AppendUtf8(names.back(), field.name);
  }
  return names;
}

void DumpCsv(const ZelDb& db, bool isDex, CommandOutput& output) {
  const ZelDbTemplate& dbTemplate = db.GetTemplate();
  CsvWriter csv;
  if (isDex) csv.Cell("*");
  for (const std::string& name : FieldNames(dbTemplate)) csv.Cell(name);
  csv.EndRow();
  NumberDigits digits;
  std::string converted;
  for (std::int32_t i = 0; i < db.GetRecordCount(); ++i) {
    const std::span<const std::byte> record = db.GetRecord(i).Data();
    if (isDex) csv.Cell(IsDeletion(record) ? "*" : "");
    for (const ZelDbTemplateEntry& field : dbTemplate.Entries())
      csv.Cell(Utf8View(FormatField(record, field, digits), converted));
    csv.EndRow();
    if (i % kRecordsPerPiece == kRecordsPerPiece - 1) output.Write(csv.TakeText());
  }
  output.Write(csv.TakeText());
}

void DumpJson(const ZelDb& db, bool isDex, CommandOutput& output) {
  const std::vector<std::string> names = FieldNames(db.GetTemplate());
  JsonWriter json;
  json.BeginArray();
  for (std::int32_t i = 0; i < db.GetRecordCount(); ++i) {
    const std::span<const std::byte> record = db.GetRecord(i).Data();
    json.BeginObject();
    if (isDex) {
      json.Key("*");
      json.Bool(IsDeletion(record));
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
      const ZelDbTemplateEntry& field = db.GetTemplate().Entries()[index];
      json.Key(names[index]);
      switch (KindOf(field)) {
        case FieldKind::kText:
          json.Windows1252String(FieldText(record, field));
          break;
        case FieldKind::kInteger:
          json.Number(std::int64_t{FieldInteger(record, field)});
          break;
        case FieldKind::kNumber:
          json.Number(FieldNumber(record, field));
          break;
      }
    }
    json.EndObject();
    if (i % kRecordsPerPiece == kRecordsPerPiece - 1) output.Write(json.TakeText());
  }
  json.EndArray();
  output.Write(json.TakeText());
}

}  // namespace

int RunDump(const CommandContext& context) {
  const std::string format = context.arguments.Value("--format").value_or("csv");

  // A backup holds its own template, so it is read even where the current archives are not.
  const std::string& source = context.arguments.Operands().front();
  const InstallationLock lock =
      NamesBackup(source, context.os) ? FindInstallation(context) : OpenInstallation(context);
  ZelDb db(context.os);
  OpenDatabaseSource(source, db, context.os);
  // The merge refuses such a file; a dump must not show records the merge would never see.
  db.CheckRecordSize();
  const bool isDex = db.IsDex();

  CommandOutput output(context.arguments.Value("--out"), context.os);
  if (format == "csv") {
    DumpCsv(db, isDex, output);
  } else {
    DumpJson(db, isDex, output);
  }
  output.Finish();
  return kSuccessStatus;
}
