#pragma once

#include <string>
#include <string_view>

// Writes CSV as RFC 4180 describes it into a text that the caller takes in pieces (TakeText):
// cells separated by commas, every row ended by CR LF, a cell put in quotes (its own quotes
// doubled) when it holds a comma, a quote, a CR or a LF. Bytes pass unchanged: cells come as
// UTF-8 (Windows1252.h converts the simulator's text).
class CsvWriter {
 public:
  void Cell(std::string_view text);
  // Ends the row; a row of one empty cell is written as "" so that it is not an empty line.
  void EndRow();
  // Returns what was written since the last call and forgets it.
  std::string TakeText();

 private:
  std::string text_;
  int cellsInRow_ = 0;
  bool lastCellEmpty_ = false;
};
