// Field values as cell text: formatted by type, and read back strictly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "DbLib/ZelDbTemplateEntry.h"
#include "common/ErrorCodes.h"
#include "dbtool/text/FieldValues.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Raised.h"

namespace {

// The four fields lie end to end: the text in bytes 4 to 8, the flag in 9, the integer in 10 to 13
// and the number in 14 to 21. A whole record is therefore 22 bytes, of which the first four belong
// to no field here.
const ZelDbTemplateEntry kText{"tnam", 4, 5, 'C', ""};
const ZelDbTemplateEntry kFlag{"tflg", 9, 1, 'C', ""};
const ZelDbTemplateEntry kInteger{"tint", 10, 4, 'I', ""};
const ZelDbTemplateEntry kNumber{"tdbl", 14, 8, 'D', ""};
const std::string kFile = "T.CSV";

std::string Format(const Bytes& record, const ZelDbTemplateEntry& field) {
  // This lives only as long as the call, so the result is made a string of its own before
  // returning.
  NumberDigits digits;
  return std::string(FormatField(record, field, digits));
}

TEST(FieldValuesTest, FormatsEachTypeFromRecordBytes) {
  const Bytes record = ByteBuilder()
                           .U32(1)
                           .Raw(std::string_view("AB\0CD", 5))  // bytes after the first zero are not part of the text
                           .U8(0xE9)
                           .I32(-2147483648)
                           .F64(0.1)
                           .Get();
  EXPECT_EQ(Format(record, kText), "AB");
  // The byte comes out as it is stored, not as UTF-8.
  EXPECT_EQ(Format(record, kFlag), "\xe9");
  EXPECT_EQ(Format(record, kInteger), "-2147483648");
  EXPECT_EQ(Format(record, kNumber), "0.1");
  // A text that fills its field has no zero byte to end it, so the field's size must. A flag of
  // zero gives an empty cell, and the sign of a negative zero is kept.
  const Bytes full = ByteBuilder().U32(1).Raw("ABCDE").U8(0).I32(7).F64(-0.0).Get();
  EXPECT_EQ(Format(full, kText), "ABCDE");
  EXPECT_EQ(Format(full, kFlag), "");
  EXPECT_EQ(Format(full, kNumber), "-0");
}

TEST(FieldValuesTest, NumbersReadBackToTheSameBits) {
  // Among these are the smallest subnormal, the smallest normal and the largest finite double,
  // where a digit too few would change the bits.
  const double values[] = {0.1, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                           -441234.56789012345, std::numeric_limits<double>::infinity(), 153329.04};
  for (const double value : values) {
    SCOPED_TRACE(value);
    // The bytes before the number are zero here and in the new record below, so comparing whole
    // records also shows that nothing outside the field was written. Bytes tell -0.0 from 0.0,
    // which compare equal as doubles.
    const Bytes source = ByteBuilder().Zeros(14).F64(value).Get();
    const std::string text = Format(source, kNumber);
    Bytes record(22);
    StoreField(record, kNumber, text, CellPlace{kFile, 2, 3, "tdbl"});
    EXPECT_EQ(record, source) << text;
  }
  Bytes record(22);
  StoreField(record, kNumber, "nan", CellPlace{kFile, 2, 3, "tdbl"});
  // A NaN is unequal even to itself, so it needs its own check.
  EXPECT_TRUE(std::isnan(FieldNumber(record, kNumber)));
}

TEST(FieldValuesTest, StoresTextsPaddedWithZeroBytes) {
  // The filler makes leftovers visible: "AB" must write three zero bytes after itself, or 0x55
  // would remain in the field.
  Bytes record(22, std::byte{0x55});
  StoreField(record, kText, "AB", CellPlace{kFile, 2, 1, "tnam"});
  EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 9), ByteBuilder().Text("AB", 5).Get());
  StoreField(record, kText, "ABCDE", CellPlace{kFile, 2, 1, "tnam"});
  EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 9), ByteBuilder().Raw("ABCDE").Get());
  EXPECT_EQ(record[9], std::byte{0x55});  // the next field is untouched
  // UTF-8 in the cell, Windows-1252 in the record: five characters, eight bytes of UTF-8.
  StoreField(record, kText, "Z\xc3\xbcr\xe2\x82\xac!", CellPlace{kFile, 2, 1, "tnam"});
  EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 9), ByteBuilder().Raw("Z\xfcr\x80!").Get());
  // Two bytes of UTF-8 fit a field of one byte, because the length is measured in characters after
  // conversion.
  StoreField(record, kFlag, "\xc3\xa9", CellPlace{kFile, 2, 2, "tflg"});
  EXPECT_EQ(record[9], std::byte{0xE9});
}

TEST(FieldValuesTest, RefusesValuesThatDoNotConvertExactly) {
  const struct {
    // The reference binds to one of the constants above, which outlive the table.
    const ZelDbTemplateEntry& field;
    std::string text;
    const char* why;
  } cases[] = {
      {kText, "ABCDEF", "a text of 6 characters is longer than the field's 5"},
      {kText, std::string("A\0B", 3), "a zero byte in a text"},
      {kFlag, "YN", "a text of 2 characters is longer than the field's 1"},
      {kFlag, "\xc3\xa9\xc3\xa9", "a text of 2 characters is longer than the field's 1"},
      {kText, "\xc5\x81\xc3\xb3" "d\xc5\xba", "U+0141 (\xc5\x81) is not in Windows-1252"},
      {kText, "Z\xfcrich", "byte 0xFC is not UTF-8 (save the file as UTF-8)"},
      {kInteger, "2147483648", "the integer 2147483648 lies outside -2147483648 to 2147483647"},
      {kInteger, "-2147483649", "the integer -2147483649 lies outside -2147483648 to 2147483647"},
      {kInteger, "12.5", "not an integer: \"12.5\""},
      {kInteger, "+3", "not an integer: \"+3\""},
      {kInteger, " 3", "not an integer: \" 3\""},
      {kInteger, "", "not an integer: \"\""},
      {kNumber, "1e999", "the number 1e999 lies outside the range of a double"},
      {kNumber, "1,5", "not a number: \"1,5\""},
      {kNumber, "12abc", "not a number: \"12abc\""},
      {kNumber, "", "not a number: \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused value must leave the record as it was, so a nonzero filler is set first and the
    // whole record is compared after both attempts.
    Bytes record(22, std::byte{0x55});
    const Bytes before = record;
    // The message repeats the place given here, with the field's name in parentheses.
    const auto store = [&] { StoreField(record, c.field, c.text, CellPlace{kFile, 7, 3, c.field.name}); };
    EXPECT_EQ(RaisedCode(store), errors::kCsvBadValue);
    EXPECT_EQ(RaisedMessage(store), "T.CSV, line 7, column 3 (" + c.field.name + "): " + c.why);
    EXPECT_EQ(record, before);
  }
}

}  // namespace
