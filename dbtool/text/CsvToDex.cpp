/*
 * Turns CSV text into a DexFileBuilder, one record for each row after the first. The first row is
 * resolved once into a list of field indexes, and the cells of later rows are matched to that list
 * by position. Each row is built in a single reused buffer: first the deletion mark is looked up,
 * then the cells are stored, and last the record's first byte is settled, because that byte tells
 * a deletion from an ordinary record. A fault in any row ends the whole conversion, so the caller
 * gets no builder holding only part of the rows.
 */
#include "dbtool/text/CsvToDex.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "DbLib/DeletionRecord.h"
#include "DbLib/ZelDbRecord.h"
#include "common/Raise.h"
#include "dbtool/text/CsvReader.h"
#include "dbtool/text/FieldValues.h"
#include "dbtool/text/Windows1252.h"

namespace {

// Field indexes count from 0, so -1 cannot be taken for one.
constexpr std::int32_t kDeletionColumn = -1;

// Returns the template field each column fills (kDeletionColumn for "*"), from the header row.
// A name the template holds n times may head n columns: the k-th names the k-th such field.
std::vector<std::int32_t> ReadColumns(CsvReader& csv, const ZelDbTemplate& dbTemplate,
                                      const std::string& csvPath) {
  std::vector<std::string> names;
  if (!csv.NextRow(names))
    RAISE(errors::kCsvBadColumn, "%s, line %i: no first row naming the fields", csvPath.c_str(),
          csv.RowLine());
  std::vector<std::int32_t> columns;
  std::map<std::string, int> timesNamed;
  std::string utf8;  // a field's name as the CSV file names it
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const int line = csv.CellLine(i);
    const int column = static_cast<int>(i) + 1;
    // How many earlier columns bear this name. With fields named ID at indexes 3 and 7, the first
    // ID column has seen 0 and takes 3, the second has seen 1 and takes 7.
    const int seen = timesNamed[name]++;
    if (name == "*" && seen > 0)
      RAISE(errors::kCsvBadColumn, "%s, line %i, column %i: * named twice", csvPath.c_str(), line, column);
    std::optional<std::int32_t> target;
    if (name == "*") target = kDeletionColumn;
    int matches = 0;
    for (std::int32_t field = 0; !target && field < dbTemplate.GetFieldCount(); ++field) {
      if (Utf8View(dbTemplate.GetFieldAt(field).name, utf8) != name) continue;
      if (matches == seen) target = field;
      ++matches;
    }
    // Without a target, matches tells the two faults apart: 0 means that the template lacks the
    // name, more than 0 that earlier columns have used up all its fields of that name.
    if (!target && matches == 0)
      RAISE(errors::kCsvBadColumn, "%s, line %i, column %i: %s has no field %s", csvPath.c_str(), line,
            column, dbTemplate.GetPath().c_str(), name.c_str());
    if (!target)
      RAISE(errors::kCsvBadColumn, "%s, line %i, column %i: field %s named more often than %s holds it",
            csvPath.c_str(), line, column, name.c_str(), dbTemplate.GetPath().c_str());
    columns.push_back(*target);
  }
  // Field 0 is the key. Because its column is required here, the search for keyColumn in
  // DexFromCsv cannot come up empty.
  if (std::find(columns.begin(), columns.end(), 0) == columns.end())
    RAISE(errors::kCsvBadColumn, "%s, line %i: no column names the key field %s", csvPath.c_str(),
          csv.RowLine(), dbTemplate.GetFieldAt(0).name.c_str());
  return columns;
}

}  // namespace

DexFileBuilder DexFromCsv(std::span<const std::byte> csvText, const std::string& csvPath,
                          const ZelDbTemplate& dbTemplate, const std::string& stem) {
  const ZelDbTemplateEntry& key = dbTemplate.GetFieldAt(0);
  CsvReader csv(csvText, csvPath);
  const std::vector<std::int32_t> columns = ReadColumns(csv, dbTemplate, csvPath);
  const std::size_t keyColumn =
      static_cast<std::size_t>(std::find(columns.begin(), columns.end(), 0) - columns.begin());

  const ZelDbRecord blankRecord(dbTemplate);
  const std::span<const std::byte> blank = blankRecord.Data();
  std::vector<std::byte> record(blank.size());
  DexFileBuilder dex(stem, dbTemplate.GetRecordSize());
  std::vector<std::string> cells;
  while (csv.NextRow(cells)) {
    if (cells.size() != columns.size()) {
      // The smaller count is the index of the first surplus or first lacking cell. Five cells for
      // three columns give index 3, reported as column 4. Three cells for five columns also give
      // 3, but no such cell exists, so the line is taken from the last cell, index 2.
      const std::size_t column = std::min(cells.size(), columns.size());
      RAISE(errors::kCsvCellCount, "%s, line %i, column %i: %zu cells where the first row names %zu columns",
            csvPath.c_str(), csv.CellLine(std::min(column, cells.size() - 1)), static_cast<int>(column) + 1,
            cells.size(), columns.size());
    }
    // Without this reset, fields that no column names, or that a deletion leaves empty, would keep
    // the values of the row before.
    std::copy(blank.begin(), blank.end(), record.begin());
    bool deletion = false;
    // The * column may stand anywhere in the row, so it gets a pass of its own: the next pass must
    // know of a deletion before it meets an empty cell.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (columns[i] != kDeletionColumn) continue;
      if (cells[i] != "" && cells[i] != "*")
        RAISE(errors::kCsvBadValue, "%s, line %i, column %i (*): \"%s\" where * or nothing marks a deletion",
              csvPath.c_str(), csv.CellLine(i), static_cast<int>(i) + 1, cells[i].c_str());
      deletion = cells[i] == "*";
    }
    // Kept only so that the message about the first byte can point at the cell that filled it.
    std::size_t firstByteColumn = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (columns[i] == kDeletionColumn) continue;
      // The merge reads only a deletion's key, so the other cells of its row may stay empty.
      if (deletion && i != keyColumn && cells[i].empty()) continue;
      const CellPlace place{csvPath, csv.CellLine(i), static_cast<int>(i) + 1,
                            dbTemplate.GetFieldAt(columns[i]).name};
      if (i == keyColumn && cells[i].empty())
        RAISE(errors::kCsvNoKey, "%s, line %i, column %i (%s): a record without a key", csvPath.c_str(),
              place.line, place.column, key.name.c_str());
      const ZelDbTemplateEntry& field = dbTemplate.GetFieldAt(columns[i]);
      StoreField(record, field, cells[i], place);
      if (CoversFirstByte(field)) firstByteColumn = i;
    }
    if (deletion) {
      if (!CanMarkDeletion(dbTemplate))
        RAISE(errors::kDeletionNotExpressible,
              "%s, line %i: no deletion can be written: the key field %s covers byte 0, where '*' marks a "
              "deletion",
              csvPath.c_str(), csv.RowLine(), key.name.c_str());
      // Marked after the cells are stored, so that none of them can overwrite the mark.
      MarkDeletion(record);
    } else if (IsDeletion(record)) {
      RAISE(errors::kRecordReadAsDeletion,
            "%s, line %i, column %i: the record's first byte would be '*', which marks a deletion",
            csvPath.c_str(), csv.CellLine(firstByteColumn), static_cast<int>(firstByteColumn) + 1);
    }
    dex.Add(record, deletion ? DexFileBuilder::Change::kDelete : DexFileBuilder::Change::kPut);
  }
  return dex;
}
