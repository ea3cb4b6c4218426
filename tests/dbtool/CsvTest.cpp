// The CSV writer and reader: quoting, line ends, and the malformed texts the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ErrorCodes.h"
#include "dbtool/text/CsvReader.h"
#include "dbtool/text/CsvWriter.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs the reader from the first row to the end of the text. A malformed text raises out of
// NextRow, so no rows come back at all, and the refusal test below depends on that.
Rows ReadAll(const std::string& text) {
  const Bytes bytes = ToBytes(text);
  // The name given here is the one that begins the messages expected for malformed texts.
  CsvReader reader(bytes, "T.CSV");
  Rows rows;
  for (std::vector<std::string> cells; reader.NextRow(cells);) rows.push_back(cells);
  return rows;
}

TEST(CsvTest, WriterQuotesOnlyWhereNeededAndEndsRowsWithCrLf) {
  CsvWriter csv;
  for (const char* cell : {"plain", "", "a,b", "say \"hi\"", "two\r\nlines", "lf\nonly", " spaced ", "Z\xfcrich"})
    csv.Cell(cell);
  csv.EndRow();
  // An empty cell alone in its row comes out as a pair of quotes: left bare it would be an empty
  // line, which the reader skips. Among other cells it stays bare.
  csv.Cell("");
  csv.EndRow();
  EXPECT_EQ(csv.TakeText(),
            "plain,,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"lf\nonly\", spaced ,Z\xfcrich\r\n\"\"\r\n");
  // Taking the text leaves the writer empty.
  EXPECT_EQ(csv.TakeText(), "");
}

TEST(CsvTest, ReaderGivesBackWhatTheWriterWrote) {
  const Rows rows = {{"akey", "anam", "x"},
                     {"KJFK", "John F Kennedy, \"JFK\"", ""},
                     {"", "two\r\nlines and a lone \r", "\xe9\xff"},
                     {""}};
  CsvWriter csv;
  for (const std::vector<std::string>& row : rows) {
    for (const std::string& cell : row) csv.Cell(cell);
    csv.EndRow();
  }
  EXPECT_EQ(ReadAll(csv.TakeText()), rows);
}

TEST(CsvTest, ReaderTakesLfCrLfAByteOrderMarkAndSkipsEmptyLines) {
  const Rows expected = {{"a", "b"}, {"1", ""}, {"", "2"}};
  // The literal is split after the byte order mark because the "a" that follows is a hex digit and
  // would be read as part of the last escape.
  for (const char* text : {"a,b\n1,\n,2\n", "a,b\r\n1,\r\n,2\r\n", "\xEF\xBB\xBF" "a,b\r\n\r\n1,\n\n,2",
                           "\na,b\n1,\r\n,2\n\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadAll(text), expected);
  }
}

// A comma that ends the text ends a row with an empty cell; the reader stops at the last byte.
TEST(CsvTest, ATextEndingInACommaEndsWithAnEmptyCell) {
  EXPECT_EQ(ReadAll("a,"), (Rows{{"a", ""}}));
  EXPECT_EQ(ReadAll("a,b\n1,"), (Rows{{"a", "b"}, {"1", ""}}));
  EXPECT_EQ(ReadAll("a,b\r\n\"1\","), (Rows{{"a", "b"}, {"1", ""}}));
}

TEST(CsvTest, ReaderCountsLinesAcrossQuotedLineEnds) {
  const Bytes bytes = ToBytes("h1,h2\r\n\"a\nb\",c\r\n\r\nd,\"e\r\nf\"\r\ng,h\n");
  CsvReader reader(bytes, "T.CSV");
  std::vector<std::string> cells;
  std::vector<std::vector<int>> lines;
  while (reader.NextRow(cells)) lines.push_back({reader.RowLine(), reader.CellLine(0), reader.CellLine(1)});
  EXPECT_EQ(lines, (std::vector<std::vector<int>>{{1, 1, 1}, {2, 2, 3}, {5, 5, 5}, {7, 7, 7}}));
}

TEST(CsvTest, ReaderRefusesMalformedTextNamingLineAndColumn) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a,b\n1,\"open\n", "T.CSV, line 2, column 2: a quote that is never closed"},
      {"a,b\n1,x\"y\n", "T.CSV, line 2, column 2: a quote inside a cell that does not begin with one"},
      {"a,b\n\"1\"x,2\n", "T.CSV, line 2, column 1: text after the closing quote"},
      {"a,b\r\n1,2\r3,4\r\n", "T.CSV, line 2, column 2: a CR without LF outside quotes"},
      {"a,\"b\nc\",d\ne,f,\"g\"\"\n", "T.CSV, line 3, column 3: a quote that is never closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text is read twice, once for the code and once for the message. The column in a message
    // counts cells from 1, not characters.
    EXPECT_EQ(RaisedCode([&] { ReadAll(c.text); }), errors::kCsvMalformed);
    EXPECT_EQ(RaisedMessage([&] { ReadAll(c.text); }), c.message);
  }
}

}  // namespace
