/*
 * Cuts a text held in memory into rows of cells in one forward pass. NextRow drives it: after
 * skipping empty lines it alternates between reading one cell and looking at what stands right
 * behind it. Both cell readers leave position_ on the first character they do not take, and
 * NextRow alone decides whether that character may follow a cell. line_ moves with position_ past
 * each LF, those inside quotes included, so messages name the line in the file.
 */
#include "dbtool/text/CsvReader.h"

#include <utility>

#include "common/Raise.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::span<const std::byte> bytes, std::string fileName)
    : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName_(std::move(fileName)) {
  if (text_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
}

bool CsvReader::NextRow(std::vector<std::string>& cells) {
  cells.clear();
  cellLines_.clear();
  for (;;) {  // empty lines
    if (text_.substr(position_).starts_with("\n")) {
      position_ += 1;
    } else if (text_.substr(position_).starts_with("\r\n")) {
      position_ += 2;
    } else {
      break;
    }
    ++line_;
  }
  // Checked only after the empty lines, so line ends that close the text do not yield one more
  // row.
  if (AtEnd()) return false;
  for (;;) {
    const int column = static_cast<int>(cells.size()) + 1;
    cellLines_.push_back(line_);
    // After a comma that ends the text, the last cell is an empty one.
    cells.push_back(!AtEnd() && text_[position_] == '"' ? QuotedCell(column) : PlainCell(column));
    if (AtEnd()) return true;
    const std::string_view rest = text_.substr(position_);
    if (rest.starts_with(',')) {
      ++position_;
      continue;
    }
    if (rest.starts_with('\n') || rest.starts_with("\r\n")) {
      position_ += rest.starts_with('\n') ? 1 : 2;
      ++line_;
      return true;
    }
    if (rest.starts_with('\r'))
      RAISE(errors::kCsvMalformed, "%s, line %i, column %i: a CR without LF outside quotes",
            fileName_.c_str(), line_, column);
    RAISE(errors::kCsvMalformed, "%s, line %i, column %i: text after the closing quote", fileName_.c_str(),
          line_, column);
  }
}

std::string CsvReader::QuotedCell(int column) {
  // A quoted cell may span lines, so line_ can be far past the opening quote when the text runs
  // out.
  const int openingLine = line_;
  std::string cell;
  ++position_;
  for (;;) {
    if (AtEnd())
      RAISE(errors::kCsvMalformed, "%s, line %i, column %i: a quote that is never closed", fileName_.c_str(),
            openingLine, column);
    const char c = text_[position_++];
    if (c == '"') {
      // Of two quotes in a row the second is passed over and one is kept: "a""b" gives a"b.
      if (AtEnd() || text_[position_] != '"') return cell;
      ++position_;
    } else if (c == '\n') {
      ++line_;
    }
    cell += c;
  }
}

std::string CsvReader::PlainCell(int column) {
  const std::size_t end = text_.find_first_of(",\r\n\"", position_);
  const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
  if (stop < text_.size() && text_[stop] == '"')
    RAISE(errors::kCsvMalformed, "%s, line %i, column %i: a quote inside a cell that does not begin with one",
          fileName_.c_str(), line_, column);
  std::string cell(text_.substr(position_, stop - position_));
  position_ = stop;
  return cell;
}
