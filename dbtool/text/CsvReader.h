#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads CSV as RFC 4180 describes it, from bytes that the caller holds for the reader's
// lifetime. Rows end with CR LF or LF; a leading UTF-8 byte-order mark and empty lines are
// skipped; cells are taken unchanged (UTF-8, converted by whoever stores them), quoted cells
// may hold commas, quotes (doubled) and line ends. Lines count from 1, columns (cells of a
// row) from 1.
class CsvReader {
 public:
  // `fileName` names the file in messages.
  CsvReader(std::span<const std::byte> bytes, std::string fileName);

  // Reads the next row into `cells`; returns false, leaving `cells` empty, at the end. Raises
  // 0x40101 "%s, line %i, column %i: %s" for a quote that is never closed, a quote inside an
  // unquoted cell, anything but a comma or a line end after a closing quote, and a CR without
  // LF outside quotes.
  bool NextRow(std::vector<std::string>& cells);
  // Returns the line on which cell `column` (from 0) of the last row read begins.
  int CellLine(std::size_t column) const { return cellLines_.at(column); }
  // Returns the line on which the last row read begins.
  int RowLine() const { return cellLines_.empty() ? line_ : cellLines_.front(); }

 private:
  // Reads a quoted cell, the reading position on its opening quote.
  std::string QuotedCell(int column);
  // Reads an unquoted cell up to the comma or line end after it.
  std::string PlainCell(int column);
  bool AtEnd() const { return position_ == text_.size(); }

  std::string_view text_;
  std::string fileName_;
  std::size_t position_ = 0;
  int line_ = 1;                // the line at position_
  std::vector<int> cellLines_;  // per cell of the last row
};
