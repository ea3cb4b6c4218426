#include "dbtool/text/CsvWriter.h"

#include <algorithm>
#include <utility>

void CsvWriter::Cell(std::string_view text) {
  if (cellsInRow_ > 0) text_ += ',';
  ++cellsInRow_;
  lastCellEmpty_ = text.empty();
  // A loop over the four characters: find_first_of costs one search of the set per byte.
  const bool plain = std::none_of(text.begin(), text.end(),
                                  [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (plain) {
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
  if (cellsInRow_ == 1 && lastCellEmpty_) text_ += "\"\"";
  text_ += "\r\n";
  cellsInRow_ = 0;
}

std::string CsvWriter::TakeText() { return std::exchange(text_, {}); }
