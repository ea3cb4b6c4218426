/*
 * Checks the index files that ZelDb writes, by opening small databases in a temporary simulator
 * folder and comparing the result byte for byte or entry by entry. A test puts records into a DBD,
 * opens it, hands a key generator to CreateIndex or MakeIndexFile, and reads the index back.
 * Expected headers are built by hand, and the decoding helper takes the key width from the file
 * under test. The cases cover key order, ties, cut and empty keys, flag filters, merged records
 * and time stamps. The last ones check that a refused or failed run leaves the folder as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "DbLib/DbiFormat.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "DbLib/ZelDb.h"
#include "common/ErrorCodes.h"
#include "tests/DbLib/DbFixtures.h"
#include "common/DivertedMessages.h"
#include "tests/support/Raised.h"

namespace {

// The header of an index, written byte by byte.
Bytes DbiHeader(std::int32_t timeStamp, std::uint32_t entryCount, std::string_view keyName,
                std::int32_t keyWidth) {
  // The fields add up to 68 bytes, with the time stamp at byte 12 and the entry count at byte 16.
  // The size keyWidth + 4 is that of one entry, the key and its 4-byte record offset, so a key
  // width of 8 gives 12.
  ByteBuilder bytes;
  bytes.Raw("indx").U32(0).U32(1).I32(timeStamp).U32(entryCount).I32(keyWidth + 4).Zeros(32);
  bytes.Text(keyName, 4).U8(0).U8('C').U8(0).U8(0).I32(keyWidth);
  return bytes.Get();
}

// One decoded index entry. The defaulted comparison lets a test compare a whole list of entries at
// once.
struct Entry {
  std::string key;  // the stored key bytes, trailing zeros removed
  std::uint32_t recordOffset;
  bool operator==(const Entry&) const = default;
};

// Decodes the entries in file order, so the result also shows the sort order.
std::vector<Entry> Entries(const Bytes& file) {
  const std::size_t width = ReadU32(file, DbiFormat::kKeyWidthOffset);
  std::vector<Entry> entries;
  // With a key width of 7, entries start at 68, 79 and 90. Trailing bytes too few for a whole
  // entry are not reported, so a test that cares about the length must check the file size itself.
  for (std::size_t start = DbiFormat::kHeaderSize; start + width + 4 <= file.size(); start += width + 4) {
    std::string key(reinterpret_cast<const char*>(file.data() + start), width);
    // For a key of zero bytes only, the search gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased. A NUL between other characters stays.
    key.erase(key.find_last_not_of('\0') + 1);
    entries.push_back({key, ReadU32(file, start + width)});
  }
  return entries;
}

// The file offset of a record of the 40-byte test template, counted past the 56-byte DBD header:
// position 2 gives 136.
constexpr std::uint32_t OffsetOf(std::uint32_t position) { return 56 + position * kTestRecordSize; }

class CreateIndexTest : public testing::Test {
 protected:
  CreateIndexTest() { sandbox_.Put("TEST.DBT", kTestTemplate); }

  // Rewrites TEST.DBD on each call and opens it. The platform passed here is the one CreateIndex
  // later asks for the time, so it must outlive the database; the tests declare it first.
  std::unique_ptr<ZelDb> Database(const std::vector<Bytes>& records,
                                  platform::Platform& os = platform::Default()) {
    sandbox_.Put("TEST.DBD", DbdBytes(records));
    return sandbox_.Open("TEST.DBD", os);
  }

  Sandbox sandbox_;
  DivertedMessages quiet_;  // progress lines stay out of the test log
};

// The list order is B, A, ABCDEFGH, so key order differs from it. The third key fills all 8 bytes
// and leaves no room for a terminator.
TEST_F(CreateIndexTest, WritesTheHeaderAndOneEntryPerRecordInKeyOrder) {
  FixedClockPlatform os(777);
  auto database =
      Database({RecordBytes({.key = "B"}), RecordBytes({.key = "A"}), RecordBytes({.key = "ABCDEFGH"})}, os);
  const IndexGenField generator(*database, "tkey");
  // This inner diversion receives the progress line, although the fixture's own is already active.
  DivertedMessages messages;
  database->CreateIndex(sandbox_.PathOf("TEST.DBI"), generator);
  EXPECT_EQ(messages.Text(), "Creating index file " + sandbox_.PathOf("TEST.DBI") + "\n");

  Bytes expected = DbiHeader(777, 3, "tkey", 8);
  ByteBuilder entries;
  // The entries point to offsets 96, 136 and 56, the places of records 1, 2 and 0 in the DBD.
  entries.Text("A", 8).U32(OffsetOf(1)).Text("ABCDEFGH", 8).U32(OffsetOf(2)).Text("B", 8).U32(OffsetOf(0));
  expected.insert(expected.end(), entries.Get().begin(), entries.Get().end());
  EXPECT_EQ(sandbox_.Read("TEST.DBI"), expected);
  // The sort order holds list positions in key order. The records themselves do not move, so
  // position 0 still holds B.
  EXPECT_EQ(database->GetSortOrder(), (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(database->GetRecord(0).GetKey(), "B");
}

// The key name and width in the header come from the generator, so they are present even without a
// record to make a key from.
TEST_F(CreateIndexTest, AnEmptyDatabaseGivesAHeaderOnly) {
  FixedClockPlatform os(5);
  auto database = Database({}, os);
  database->CreateIndex(sandbox_.PathOf("EMPTY.DBI"), IndexGenLatLon(*database, "tlat", "tlon"));
  EXPECT_EQ(sandbox_.Read("EMPTY.DBI"), DbiHeader(5, 0, "ltln", 7));
}

// Uses records of 200 bytes, so an offset worked out with another record size would show: the
// eleventh record starts at 56 + 10 * 200 = 2056.
TEST_F(CreateIndexTest, RecordOffsetsCountFromTheDbdHeader) {
  sandbox_.Put("BIG.DBT", "2\nbkey,4,4,C\nbpad,8,192,C\n");
  Bytes records;
  // The keys run from a to k in list order, so the last index entry is also the last record.
  for (int i = 0; i < 11; ++i) {
    ByteBuilder record;
    record.U32(1).Text(std::string(1, static_cast<char>('a' + i)), 4).Zeros(192);
    records.insert(records.end(), record.Get().begin(), record.Get().end());
  }
  sandbox_.Put("BIG.DBD", DbdBytes(11, 200, records));
  auto database = sandbox_.Open("BIG.DBD");
  database->CreateIndex(sandbox_.PathOf("BIG.DBI"), IndexGenField(*database, "bkey"));
  const std::vector<Entry> entries = Entries(sandbox_.Read("BIG.DBI"));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[10], (Entry{"k", 2056}));
}

// The number field is 4 bytes wide, so the text 123456 is stored as 1234. Its record still comes
// after the one holding 1234, since the longer text sorts later.
TEST_F(CreateIndexTest, KeysAreCutToTheWidthButSortedWhole) {
  auto database =
      Database({RecordBytes({.key = "x", .number = 123456}), RecordBytes({.key = "y", .number = 1234}),
                RecordBytes({.key = "z", .number = 12})});
  database->CreateIndex(sandbox_.PathOf("NUMBER.DBI"), IndexGenField(*database, "tnum"));
  EXPECT_EQ(Entries(sandbox_.Read("NUMBER.DBI")),
            (std::vector<Entry>{{"12", OffsetOf(2)}, {"1234", OffsetOf(1)}, {"1234", OffsetOf(0)}}));
}

// The first record has no name and is listed under its key K. The third has neither name nor key,
// so it gets no entry.
TEST_F(CreateIndexTest, EmptyKeysFallBackToField0AndEmptySortKeysAreLeftOut) {
  auto database = Database({RecordBytes({.key = "K", .name = ""}), RecordBytes({.key = "", .name = "named"}),
                            RecordBytes({.key = "", .name = ""}), RecordBytes({.key = "J", .name = "n"})});
  database->CreateIndex(sandbox_.PathOf("NAME.DBI"), IndexGenField(*database, "tnam"));
  const Bytes file = sandbox_.Read("NAME.DBI");
  // The header counts the entries written, 3, not the 4 records. Each entry takes 7 key bytes and
  // 4 offset bytes.
  EXPECT_EQ(ReadU32(file, DbiFormat::kEntryCountOffset), 3u);
  EXPECT_EQ(file.size(), 68u + 3 * 11);
  EXPECT_EQ(Entries(file),
            (std::vector<Entry>{{"K", OffsetOf(0)}, {"n", OffsetOf(3)}, {"named", OffsetOf(1)}}));
}

TEST_F(CreateIndexTest, FiltersByFlagBitsOfTextAndIntegerFields) {
  auto database = Database({RecordBytes({.key = "A", .number = 0x108, .flags = 0x41}),
                            RecordBytes({.key = "B", .number = 0x100, .flags = 0x01}),
                            RecordBytes({.key = "C", .number = 0x008, .flags = 0xC0})});
  struct Case {
    const char* field;
    std::int32_t mask;
    const char* keys;
  };
  // One shared bit is enough: flags 0x41 pass mask 0x140 through 0x40 alone. For a text field the
  // first byte is tested, so with tkey and mask 1 the keys A (0x41) and C (0x43) pass and B (0x42)
  // does not.
  const Case cases[] = {{"tflg", 0x40, "AC"},  {"tflg", 0x140, "AC"}, {"tnum", 8, "AC"},
                        {"tnum", 0x100, "AB"}, {"tlat", 0, "ABC"},    {"tkey", 0x01, "AC"}};
  const IndexGenField generator(*database, "tkey");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.mask);
    database->CreateIndex(sandbox_.PathOf("FILTER.DBI"), generator, c.field, c.mask);
    // The keys are single letters, so joining them shows both which records passed and their
    // order.
    std::string keys;
    for (const Entry& entry : Entries(sandbox_.Read("FILTER.DBI"))) keys += entry.key;
    EXPECT_EQ(keys, c.keys);
  }
  // An unknown filter field raises an error instead of giving an unfiltered index.
  EXPECT_EQ(RaisedCode([&] { database->CreateIndex(sandbox_.PathOf("FILTER.DBI"), generator, "none", 1); }),
            errors::kNoSuchField);
}

TEST_F(CreateIndexTest, EqualKeysPutTheHigherPositionFirstAndCellKeysSortAsText) {
  std::vector<Bytes> records;
  // Positions 3 and 7 share the key K. After A at position 0 is set below, they must become
  // entries 1 and 2, with 7 ahead of 3.
  for (int i = 0; i < 8; ++i) records.push_back(RecordBytes({.key = i == 3 || i == 7 ? "K" : "Z"}));
  records[0] = RecordBytes({.key = "A"});
  auto database = Database(records);
  database->CreateIndex(sandbox_.PathOf("KEY.DBI"), IndexGenField(*database, "tkey"));
  const std::vector<Entry> entries = Entries(sandbox_.Read("KEY.DBI"));
  EXPECT_EQ(entries[1], (Entry{"K", OffsetOf(7)}));
  EXPECT_EQ(entries[2], (Entry{"K", OffsetOf(3)}));

  // The cell keys compare character by character: the minus sign sorts before 0, and -01129 before
  // -127001, although it is the larger number.
  auto places = Database({RecordBytes({.key = "eq", .latitude = 0, .longitude = 0}),
                          RecordBytes({.key = "south", .latitude = -306000, .longitude = -647640}),
                          RecordBytes({.key = "west", .latitude = 7200, .longitude = -7200})});
  places->CreateIndex(sandbox_.PathOf("GLOB.DBI"), IndexGenLatLon(*places, "tlat", "tlon"));
  EXPECT_EQ(Entries(sandbox_.Read("GLOB.DBI")),
            (std::vector<Entry>{{"-01129", OffsetOf(2)}, {"-127001", OffsetOf(1)}, {"000127", OffsetOf(0)}}));
}

TEST_F(CreateIndexTest, TwoRunsDifferOnlyInTheTimeStamp) {
  FixedClockPlatform early(1000);
  FixedClockPlatform late(2000);
  const std::vector<Bytes> records = {RecordBytes({.key = "B"}), RecordBytes({.key = "A"})};
  auto first = Database(records, early);
  first->CreateIndex(sandbox_.PathOf("ONE.DBI"), IndexGenField(*first, "tkey"));
  auto second = Database(records, late);
  second->CreateIndex(sandbox_.PathOf("TWO.DBI"), IndexGenField(*second, "tkey"));
  Bytes one = sandbox_.Read("ONE.DBI");
  const Bytes two = sandbox_.Read("TWO.DBI");
  EXPECT_EQ(ReadU32(one, DbiFormat::kTimeStampOffset), 1000u);
  EXPECT_EQ(ReadU32(two, DbiFormat::kTimeStampOffset), 2000u);
  // Byte 12 begins the 4-byte time stamp. Copying it from one file to the other removes the one
  // permitted difference, so the comparison then covers everything else.
  std::copy(two.begin() + 12, two.begin() + 16, one.begin() + 12);
  EXPECT_EQ(one, two);
}

// Short keys that hold a NUL: only the text before it sorts.
class NulInKeys final : public IndexGen {
 public:
  NulInKeys() : IndexGen("nul", 4) {}
  std::string KeyFor(const ZelDbRecord& record) const override {
    // The NUL is added as a one-character string, because a literal "\0" would be appended as
    // empty text. A flag text of A and the key A give three characters, of which only the first
    // counts for sorting.
    return record.GetFieldText("tflg") + std::string(1, '\0') + record.GetFieldText("tkey");
  }
};

// MakeIndexFile reads a text field's keys where the records hold them, and makes short keys
// (a number's text, a lat/lon cell) as it sorts and encodes them; CreateIndex copies each key
// into the records' key table. Both must give the same file, also for records merged from a DEX
// whose template puts the fields elsewhere, for formatted texts, for short-width keys that run
// past the sort's prefix (a cell of a longitude far out of range; a number and a flag), for
// empty keys (sorted by field 0) and for keys that hold a NUL.
TEST_F(CreateIndexTest, MakeIndexFileGivesTheFileCreateIndexWrites) {
  // The DEX's template: the same fields, tnam and tflg at other offsets, of another record size.
  sandbox_.Put("OTHER.DBT", "6\r\ntkey,4,8,C,key\r\ntnam,12,7,C,\r\ntflg,19,1,C,\r\ntnum,20,4,I,\r\n"
                            "tlat,24,8,D,\r\ntlon,32,8,D,\r\n");
  // These bytes must follow the field order of OTHER.DBT, name and flag ahead of the number, so
  // RecordBytes, which writes the usual layout, does not fit here.
  ByteBuilder merged;
  merged.U32(1).Text("MERGED", 8).Text("merged", 7).U8('M').I32(7).F64(0).F64(0);
  merged.U32(1).Text("B", 8).Text("", 7).U8('R').I32(8).F64(0).F64(0);  // replaces B: no name now
  sandbox_.Put("UPDATE.DEX", DexBytes("OTHER.DBD", 40, 2, merged.Get()));
  auto dex = sandbox_.Open("UPDATE.DEX");
  FixedClockPlatform os(777);
  auto database = Database({RecordBytes({.key = "B", .number = 2, .flags = 'b', .name = "beta"}),
                            RecordBytes({.key = "A", .number = 1, .latitude = -5000, .longitude = 1e15,
                                         .flags = 0x41, .name = "sevench"}),
                            RecordBytes({.key = "LONGKEY9", .number = 30, .flags = 'a', .name = ""}),
                            RecordBytes({.key = std::string_view("C\0x", 3), .number = 2, .name = "beta"}),
                            RecordBytes({.key = "D", .number = -4, .latitude = 9000, .longitude = 1e15,
                                         .flags = 1, .name = "alpha"})},
                           os);
  // B is replaced where it stands, at position 0, and MERGED is appended as position 5. The
  // expected offsets at the end rely on this.
  database->Merge(*dex);
  std::vector<std::unique_ptr<IndexGen>> generators;
  for (const char* field : {"tkey", "tnam", "tflg", "tnum"})
    generators.push_back(std::make_unique<IndexGenField>(*database, field));
  generators.push_back(std::make_unique<IndexGenLatLon>(*database, "tlat", "tlon"));
  generators.push_back(std::make_unique<IndexGenMulti>(*database, "tnum", "tflg"));
  generators.push_back(std::make_unique<IndexGen>("none", 4));
  generators.push_back(std::make_unique<NulInKeys>());
  for (const std::unique_ptr<IndexGen>& generator : generators) {
    // With mask 0x41 the filtered runs drop only the record with key C, whose flags are 0. D
    // passes with flags 1, and the merged B with R, which is 0x52.
    for (const std::optional<std::string>& filter : {std::optional<std::string>(), std::optional<std::string>("tflg")}) {
      SCOPED_TRACE(testing::Message() << generator->GetName() << (filter ? " filtered" : ""));
      // MakeIndexFile is given the time stamp while CreateIndex takes it from the platform's
      // clock, so this 777 must equal the one given to the FixedClockPlatform.
      const platform::PageVector<std::byte> made = database->MakeIndexFile(*generator, filter, 0x41, 777);
      database->CreateIndex(sandbox_.PathOf("SAME.DBI"), *generator, filter, 0x41);
      EXPECT_EQ(Bytes(made.begin(), made.end()), sandbox_.Read("SAME.DBI"));
    }
  }
  // The name index of these records, as the simulator reads it: empty names sort by the key.
  const IndexGenField names(*database, "tnam");
  const platform::PageVector<std::byte> file = database->MakeIndexFile(names, std::nullopt, 0, 777);
  EXPECT_EQ(Entries(Bytes(file.begin(), file.end())),
            (std::vector<Entry>{{"B", OffsetOf(0)},
                                {"LONGKEY", OffsetOf(2)},
                                {"alpha", OffsetOf(4)},
                                {"beta", OffsetOf(3)},
                                {"merged", OffsetOf(5)},
                                {"sevench", OffsetOf(1)}}));
}

TEST_F(CreateIndexTest, ADexIsRefusedAfterTheProgressLine) {
  sandbox_.Put("UPDATE.DEX", DexBytes({RecordBytes({.key = "A"})}));
  auto dex = sandbox_.Open("UPDATE.DEX");
  DivertedMessages messages;
  EXPECT_EQ(RaisedMessage([&] { dex->CreateIndex(sandbox_.PathOf("TEST.DBI"), IndexGenField(*dex, "tkey")); }),
            "Can't sort a DEX");
  // Checked before the next call, which would add a progress line of its own.
  EXPECT_EQ(messages.Text(), "Creating index file " + sandbox_.PathOf("TEST.DBI") + "\n");
  EXPECT_EQ(RaisedCode([&] { dex->CreateIndex(sandbox_.PathOf("TEST.DBI"), IndexGenField(*dex, "tkey")); }),
            errors::kCannotSortDex);
  // The refusal comes before any file is created: neither an index nor a temporary file is in the
  // folder.
  EXPECT_EQ(EntriesOf(sandbox_.Dir().Path() / "DATABASE"),
            (std::vector<std::string>{"TEST.DBT", "UPDATE.DEX"}));
}

TEST_F(CreateIndexTest, FailuresLeaveThePreviousIndexUntouched) {
  // The old content is not a valid index, so even a partial overwrite would show in the final
  // comparison.
  const Bytes previous = ToBytes("previous index");
  sandbox_.Put("TEST.DBI", previous);
  const std::string target = sandbox_.PathOf("TEST.DBI");
  FaultyPlatform os;
  auto database = Database({RecordBytes({.key = "A", .number = 1})}, os);
  const IndexGenField generator(*database, "tkey");

  // Errors are armed only after the database is open, so that opening it is not affected, and
  // armed anew for each attempt.
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kWrite);
  EXPECT_EQ(RaisedMessage([&] { database->CreateIndex(sandbox_.PathOf("TEST.DBI"), generator); }),
            "Unable to write to " + target);
  // An error on close or flush, after the writes went through, must also fail the run and keep the
  // old index.
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kClose);
  EXPECT_EQ(RaisedCode([&] { database->CreateIndex(sandbox_.PathOf("TEST.DBI"), generator); }), platform::kErrorDiskFull);
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kFlush);
  EXPECT_EQ(RaisedCode([&] { database->CreateIndex(sandbox_.PathOf("TEST.DBI"), generator); }), platform::kErrorDiskFull);
  os.FailAt(1, platform::kErrorAccessDenied, false, FaultyPlatform::kCreate);
  EXPECT_EQ(RaisedMessage([&] { database->CreateIndex(sandbox_.PathOf("TEST.DBI"), generator); }),
            "Unable to open file " + target + "\n");
  // A key that cannot be made stops the index before any file is created.
  EXPECT_EQ(RaisedCode([&] { database->CreateIndex(sandbox_.PathOf("TEST.DBI"), IndexGenLatLon(*database, "tnum", "tlon")); }),
            errors::kInvalidCoordinateField);
  EXPECT_EQ(sandbox_.Read("TEST.DBI"), previous);
  // The exact listing proves that none of the failed attempts left a temporary file behind.
  EXPECT_EQ(EntriesOf(sandbox_.Dir().Path() / "DATABASE"),
            (std::vector<std::string>{"TEST.DBD", "TEST.DBI", "TEST.DBT"}));
}

}  // namespace
