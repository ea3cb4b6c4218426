/*
 * Gathers CSV rows in memory, quoting a cell only where it needs it, until TakeText hands them
 * over.
 */
#include "dbtool/CsvWriter.h"

#include <utility>

void CsvWriter::Cell(std::string_view text) {
  if (cellsInRow_ > 0) text_ += ',';
  ++cellsInRow_;
  lastCellEmpty_ = text.empty();
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    text_ += text;
    return;
  }
  text_ += '"';
  for (const char c : text) {
    if (c == '"') text_ += '"';
    text_ += c;
  }
  text_ += '"';
}

void CsvWriter::EndRow() {
  // Without the quotes, a row of one empty cell would look like a blank line.
  if (cellsInRow_ == 1 && lastCellEmpty_) text_ += "\"\"";
  text_ += "\r\n";
  cellsInRow_ = 0;
}

std::string CsvWriter::TakeText() { return std::exchange(text_, {}); }
