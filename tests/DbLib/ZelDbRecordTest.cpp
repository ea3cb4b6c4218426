/*
 * Checks ZelDbRecord, which pairs a block of bytes with the template that describes them.
 * Templates are parsed from short texts and records built from raw bytes; the tests then read
 * fields as text, write text fields, assign, copy and expand, and compare the bytes afterwards.
 * The template's size governs throughout: source bytes are cut or padded to it, and assignment
 * depends on it. The sort key is kept beside the bytes and follows its own rules, surviving an
 * assignment but not a copy.
 */
#include <gtest/gtest.h>

#include "DbLib/ZelDbRecord.h"
#include "common/ErrorCodes.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Raised.h"

namespace {

ZelDbTemplate MakeTemplate(std::string_view text) {
  ZelDbTemplate dbTemplate;
  dbTemplate.LoadFromBytes(ToBytes(text), "DATABASE\\T.DBT");
  return dbTemplate;
}

// 20 bytes: leading word, text(4), one-byte 'C', one-byte 'X', int, text(5) of type 'X',
// and a double laid over the last 8 bytes.
constexpr std::string_view kLayout =
    "7\n"
    "text,4,4,C\n"
    "flag,8,1,C\n"
    "code,9,1,X\n"
    "numb,10,4,I\n"
    "othr,14,5,X\n"
    "real,12,8,D\n"
    "end_,0,20,C\n";

Bytes Sample(std::string_view text, std::uint8_t flag, std::uint8_t code, std::int32_t number,
             std::string_view other) {
  ByteBuilder bytes;
  // The closing zero byte fills the record up to 20; of the fields, just the double and end_ reach
  // it.
  bytes.U32(1).Text(text, 4).U8(flag).U8(code).I32(number).Text(other, 5).U8(0);
  return bytes.Get();
}

Bytes Field(const ZelDbRecord& record, std::size_t offset, std::size_t width) {
  return {record.Data().begin() + static_cast<std::ptrdiff_t>(offset),
          record.Data().begin() + static_cast<std::ptrdiff_t>(offset + width)};
}

TEST(ZelDbRecordTest, RendersEveryTypeAndWidthAsText) {
  const ZelDbTemplate layout = MakeTemplate(kLayout);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* field;
    const char* text;
  };
  // The double covers bytes 12 to 19 and so overwrites half of "numb" and all of "othr"; this
  // sample is good for checking "real" alone.
  Bytes withDouble = Sample("", 0, 0, 0, "");
  ByteBuilder half;
  half.F64(1.5);
  std::copy(half.Get().begin(), half.Get().end(), withDouble.begin() + 12);
  // A one-byte field is shown as a character with its code when printable, whatever its type, and
  // otherwise as a signed number: 0xC8 is 200 - 256 = -56. Longer fields of an unknown type are
  // read like text, ending at a NUL or at the full width.
  const Case cases[] = {
      {"text with a terminator", Sample("AB", 0, 0, 0, ""), "text", "AB"},
      {"text filling its width", Sample("ABCD", 0, 0, 0, ""), "text", "ABCD"},
      {"empty text", Sample("", 0, 0, 0, ""), "text", ""},
      {"printable one-byte text", Sample("", 0x41, 0, 0, ""), "flag", "'A' (65)"},
      {"zero one-byte text", Sample("", 0, 0, 0, ""), "flag", "0"},
      {"high one-byte text", Sample("", 0xC8, 0, 0, ""), "flag", "-56"},
      {"control one-byte of another type", Sample("", 0, 0x1F, 0, ""), "code", "31"},
      {"tilde one-byte of another type", Sample("", 0, 0x7E, 0, ""), "code", "'~' (126)"},
      {"integer", Sample("", 0, 0, -5, ""), "numb", "-5"},
      {"double", withDouble, "real", "1.500000"},
      {"longer field of another type", Sample("", 0, 0, 0, "xy"), "othr", "xy"},
      {"longer field of another type, full", Sample("", 0, 0, 0, "vwxyz"), "othr", "vwxyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZelDbRecord record(layout, c.bytes);
    EXPECT_EQ(record.GetFieldText(c.field), c.text);
    EXPECT_EQ(record.GetFieldText(layout.GetFieldIndex(c.field)), c.text);
  }
}

TEST(ZelDbRecordTest, BlankRecordAndRecordWithoutBytes) {
  const ZelDbTemplate twelve = MakeTemplate("1\nakey,4,8,C\n");
  // A blank record is not all zeros: its leading word is 1. Its size of 12 comes from the end of
  // the field, 4 + 8.
  const ZelDbRecord blank(twelve);
  ByteBuilder expected;
  expected.U32(1).Zeros(8);
  EXPECT_EQ(Bytes(blank.Data().begin(), blank.Data().end()), expected.Get());
  EXPECT_EQ(blank.GetLeadingWord(), 1);

  const ZelDbTemplate empty = MakeTemplate("1\nakey,0,0,C\n");
  // The template's size is 0, so all three source bytes are cut off and the record has no data.
  const ZelDbRecord nothing(empty, ToBytes("abc"));
  EXPECT_TRUE(nothing.Data().empty());
  EXPECT_EQ(nothing.GetFieldText(0), "**INVALID**");
  EXPECT_EQ(nothing.GetFieldText(5), "**INVALID**");  // before the template is asked
  // A name has to be turned into an index by the template first, so an unknown one raises even
  // though the record has no bytes.
  EXPECT_EQ(RaisedCode([&] { nothing.GetFieldText("none"); }), errors::kNoSuchField);
  Bytes output;
  EXPECT_EQ(RaisedMessage([&] { nothing.AppendTo(output); }), "Attempt to write uninitialized record");
  EXPECT_EQ(RaisedCode([&] { nothing.AppendTo(output); }), errors::kUninitializedRecord);
  EXPECT_TRUE(output.empty());
}

TEST(ZelDbRecordTest, SourceBytesAreCutOrPaddedToTheTemplatesSize) {
  const ZelDbTemplate twelve = MakeTemplate("1\nakey,4,8,C\n");
  // The literal is split because "\x01AB" would be read as a single hex escape. The length is
  // given since the text contains NULs, which would otherwise end it after one byte.
  const ZelDbRecord shorter(twelve, ToBytes(std::string_view("\x07\x00\x00\x01"
                                                             "AB",
                                                             6)));
  EXPECT_EQ(Bytes(shorter.Data().begin(), shorter.Data().end()), ToBytes(std::string("\x07\x00\x00\x01"
                                                                                     "AB\0\0\0\0\0\0",
                                                                                     12)));
  // The bytes 07 00 00 01 are read with the lowest first.
  EXPECT_EQ(shorter.GetLeadingWord(), 0x01000007);
  const ZelDbRecord longer(twelve, ToBytes("0123456789ABCDEF"));
  EXPECT_EQ(Bytes(longer.Data().begin(), longer.Data().end()), ToBytes("0123456789AB"));
  // The byte already in the output shows that AppendTo adds to the end rather than replacing, and
  // that its result counts only the 12 bytes added.
  Bytes output = ToBytes("x");
  EXPECT_EQ(longer.AppendTo(output), 12u);
  EXPECT_EQ(output, ToBytes("x0123456789AB"));
}

TEST(ZelDbRecordTest, SetFieldStoresBoundedTextIntoTextFieldsOnly) {
  const ZelDbTemplate layout = MakeTemplate("3\nleft,0,2,C\nmidl,2,5,C\nnumb,7,4,I\n");
  // Eleven bytes, exactly the template's size, with no zeros among them, so any stray write into a
  // neighbouring field is visible.
  ZelDbRecord record(layout, ToBytes("##########!"));
  struct Case {
    const char* text;
    const char* stored;  // the five bytes of field "midl"
  };
  // The cases share one record, so each also has to clear what the one before left: the empty text
  // comes after "vwxyz" and must zero all five bytes. Text that fills the field is stored without
  // a terminator.
  const Case cases[] = {{"abc", "abc\0\0"}, {"abcdefg", "abcde"}, {"vwxyz", "vwxyz"}, {"", "\0\0\0\0\0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    record.SetField("midl", c.text);
    EXPECT_EQ(Field(record, 2, 5), Bytes(ToBytes(std::string_view(c.stored, 5))));
    EXPECT_EQ(Field(record, 0, 2), ToBytes("##"));  // neighbours untouched
    EXPECT_EQ(Field(record, 7, 4), ToBytes("###!"));
  }

  const Bytes before(record.Data().begin(), record.Data().end());
  // 73 is the character code of 'I', the field's type in the template.
  EXPECT_EQ(RaisedMessage([&] { record.SetField(2, "1"); }),
            "Tried to set field 2 to char when it's really type 73");
  EXPECT_EQ(RaisedCode([&] { record.SetField("numb", "1"); }), errors::kFieldNotText);
  EXPECT_EQ(RaisedCode([&] { record.SetField("none", "1"); }), errors::kNoSuchField);
  // Index 3 is one past the last field.
  EXPECT_EQ(RaisedCode([&] { record.SetField(3, "1"); }), errors::kNoSuchField);
  // None of the four refused calls may have changed a byte.
  EXPECT_EQ(Bytes(record.Data().begin(), record.Data().end()), before);
}

TEST(ZelDbRecordTest, AssignComparesRecordSizesOnly) {
  const ZelDbTemplate hundred = MakeTemplate("1\nakey,0,100,C\n");
  // Two fields instead of one, but 4 + 96 is again 100 bytes, which is all that Assign compares.
  const ZelDbTemplate otherHundred = MakeTemplate("2\nbkey,0,4,I\nbnam,4,96,C\n");
  const ZelDbTemplate hundredFour = MakeTemplate("1\nakey,0,104,C\n");
  ZelDbRecord target(hundred, Bytes(100, std::byte{'t'}));
  target.SetKey("kept");
  const ZelDbRecord source(otherHundred, Bytes(100, std::byte{'s'}));
  const ZelDbRecord wider(hundredFour, Bytes(104, std::byte{'w'}));

  EXPECT_EQ(RaisedMessage([&] { target.Assign(wider); }), "Assigning mismatched records");
  EXPECT_EQ(RaisedCode([&] { target.Assign(wider); }), errors::kRecordSizeMismatch);
  // The refused assignment left the target's bytes alone, up to the last one.
  EXPECT_EQ(target.Data()[99], std::byte{'t'});

  target.Assign(source);
  EXPECT_EQ(Bytes(target.Data().begin(), target.Data().end()), Bytes(100, std::byte{'s'}));
  // Only bytes are taken over: the target goes on reading them through its own template and keeps
  // its key.
  EXPECT_EQ(&target.Template(), &hundred);
  EXPECT_EQ(target.GetKey(), "kept");
}

TEST(ZelDbRecordTest, CopiesLoseTheKeyAndSortByField0) {
  const ZelDbTemplate text = MakeTemplate("1\nakey,0,4,C\n");
  ZelDbRecord record(text, ToBytes(std::string_view("AB\0\xFF", 4)));
  // With no key set, the sort key is the text of field 0, which ends at the NUL, so the 0xFF after
  // it plays no part.
  EXPECT_EQ(record.GetSortKey(), "AB");
  record.SetKey("key");
  EXPECT_EQ(record.GetSortKey(), "key");
  const ZelDbRecord copy(record);
  EXPECT_EQ(copy.GetKey(), "");
  EXPECT_EQ(copy.GetSortKey(), "AB");
  // The copy owns its bytes, so changing one record does not affect the other.
  EXPECT_NE(copy.Data().data(), record.Data().data());

  const ZelDbTemplate number = MakeTemplate("1\nakey,0,4,I\n");
  ByteBuilder seven;
  seven.I32(7);
  // A number field sorts by its decimal text, not by its value or its bytes.
  EXPECT_EQ(ZelDbRecord(number, seven.Get()).GetSortKey(), "7");
}

TEST(ZelDbRecordTest, ExpandKeepsTheOldLengthAndZeroesTheRest) {
  const ZelDbTemplate hundred = MakeTemplate("1\nakey,0,100,C\n");
  ZelDbRecord record(hundred, Bytes(100, std::byte{0xFF}));
  record.SetKey("kept");
  // The argument is the length to keep, not the new size: bytes 0 to 95 stay, and the 4 from there
  // to the template's 100 become zero.
  record.Expand(96);
  ASSERT_EQ(record.Data().size(), 100u);
  EXPECT_EQ(Bytes(record.Data().begin(), record.Data().begin() + 96), Bytes(96, std::byte{0xFF}));
  EXPECT_EQ(Bytes(record.Data().begin() + 96, record.Data().end()), Bytes(4, std::byte{0}));
  EXPECT_EQ(record.GetKey(), "kept");
}

}  // namespace
