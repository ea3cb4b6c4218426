// kalvoreth-db make-dex: a DEX file from a CSV file whose first row names template fields.
#include <string>

#include "DbLib/ZelDb.h"
#include "PodLib/MappedFile.h"
#include "common/MessageSink.h"
#include "dbtool/Commands.h"
#include "dbtool/DatabaseSource.h"
#include "dbtool/Installation.h"
#include "dbtool/text/CsvToDex.h"

// Takes operand 0 as the database source and operand 1 as the CSV file. Both must be present, and
// so must --out, whose value is dereferenced here.
int RunMakeDex(const CommandContext& context) {
  const std::string out = *context.arguments.Value("--out");
  const std::string& csvPath = context.arguments.Operands()[1];

  const InstallationLock lock = OpenInstallation(context);
  ZelDb db(context.os);
  // Fills `db` and returns the stem, so it must come before the record size check and before
  // GetTemplate, which supplies the fields for the CSV columns.
  const std::string stem = OpenDatabaseSource(context.arguments.Operands()[0], db, context.os);
  db.CheckRecordSize();
  MappedFile csvFile(context.os);
  csvFile.Open(csvPath);
  const DexFileBuilder dex = DexFromCsv(csvFile.Bytes(), csvPath, db.GetTemplate(), stem);
  dex.Write(out, context.os);
  MessageSink::Instance().Print("%s\n", dex.Summary(out).c_str());
  return kSuccessStatus;
}
