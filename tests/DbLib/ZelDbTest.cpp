/*
 * Builds DBD and DEX files as bytes in memory, opens them through ZelDb and checks the records,
 * the messages and error codes raised, and the bytes written back. A DBD is a 56-byte header and a
 * DEX a 40-byte one, each followed by fixed-size records that a template describes; the template
 * is read from a sandbox directory. Data runs from OpenBytes through Merge, Sort, ExpandRecordSize
 * or RemoveRecord to Write, whose output is read back from the sandbox. Order matters for Write:
 * it follows list order until Sort has run, and sorted order after that. RaisedMessage and
 * RaisedCode turn an exception into a value, with "" and 0 standing for no exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <limits>
#include <numeric>

#include "DbLib/ZelDb.h"
#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "common/ErrorCodes.h"
#include "common/FormatText.h"
#include "tests/DbLib/DbFixtures.h"
#include "common/DivertedMessages.h"
#include "tests/support/Raised.h"

namespace {

// Opens `bytes` as the file `name` straight from memory.
void OpenBytes(ZelDb& database, const Bytes& bytes, const std::string& name) {
  // The image is local and several callers pass a temporary buffer, then read records after this
  // call. The tests therefore rely on the database keeping nothing that points into either once
  // Open has returned.
  FileImage image;
  image.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), name, 0);
  database.Open(image);
}

// Builds the records anew at each call, so a test can alter its copy and still compare with a
// fresh, equal set. At 40 bytes each they make the 120 bytes that the size messages quote.
std::vector<Bytes> ThreeRecords() {
  return {RecordBytes({.key = "A", .number = 1}), RecordBytes({.key = "B", .number = 2}),
          RecordBytes({.key = "C", .number = 3})};
}

class ZelDbTest : public testing::Test {
 protected:
  ZelDbTest() { sandbox_.Put("TEST.DBT", kTestTemplate); }
  Sandbox sandbox_;
  DivertedMessages quiet_;  // progress lines stay out of the test log
};

TEST_F(ZelDbTest, OpenLoadsTheRecordsAndIgnoresWholeSurplusRecords) {
  ZelDb database;
  const std::vector<Bytes> records = ThreeRecords();
  Bytes file = DbdBytes(records);
  const Bytes surplus = RecordBytes({.key = "SURPLUS"});
  // The header still says 3 while the file now carries 5 records, 56 + 200 bytes. The excess of 80
  // bytes is a multiple of 40, which is what makes it acceptable.
  for (int i = 0; i < 2; ++i) file.insert(file.end(), surplus.begin(), surplus.end());
  OpenBytes(database, file, "DATABASE\\TEST.DBD");

  EXPECT_EQ(database.GetFileName(), "DATABASE\\TEST.DBD");
  EXPECT_EQ(database.GetTemplatePath(), "DATABASE\\TEST.DBT");
  ASSERT_NE(dynamic_cast<const ZelDbdHeader*>(database.GetHeader()), nullptr);
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"A", "B", "C"}));
  for (int i = 0; i < 3; ++i) {
    const std::span<const std::byte> data = database.GetRecord(i).Data();
    EXPECT_EQ(Bytes(data.begin(), data.end()), records[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(database.CheckRecordSize(), kTestRecordSize);

  // Writing drops the surplus: 3 records are kept, so the output is 56 + 120 = 176 bytes rather
  // than the 256 that were opened.
  database.Write(sandbox_.PathOf("OUT.DBD"));
  EXPECT_EQ(sandbox_.Read("OUT.DBD").size(), ZelDbdHeader::kSize + 3 * kTestRecordSize);
}

// Both figures in the message leave out the header: 177 bytes in the file less 56 gives the actual
// 121. Extra bytes pass only as whole records. With a count of 1 and 100 bytes present, the 60
// left over are not a multiple of 40, whereas 40 bytes after a count of 0 are one surplus record.
// With size 0 no number of records can account for 5 bytes, so they are refused.
TEST_F(ZelDbTest, OpenRefusesLengthsThatDisagreeWithTheHeader) {
  struct Case {
    const char* what;
    Bytes file;
    const char* message;  // "" when the file is accepted
  };
  Bytes oneMore = DbdBytes(ThreeRecords());
  oneMore.push_back(std::byte{0});
  Bytes oneLess = DbdBytes(ThreeRecords());
  oneLess.pop_back();
  const Case cases[] = {
      {"one byte more", oneMore, "File size mismatch, computed = 120, actual = 121"},
      {"one byte less", oneLess, "File size mismatch, computed = 120, actual = 119"},
      {"no records of size 0", DbdBytes(0, 0, {}), ""},
      {"size 0 with bytes after the header", DbdBytes(0, 0, Bytes(5)),
       "File size mismatch, computed = 0, actual = 5"},
      {"no records but bytes", DbdBytes(0, 40, Bytes(40)), ""},
      {"a partial surplus record", DbdBytes(1, 40, Bytes(100)),
       "File size mismatch, computed = 40, actual = 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelDb database;
    EXPECT_EQ(RaisedMessage([&] { OpenBytes(database, c.file, "DATABASE\\TEST.DBD"); }), c.message);
    if (*c.message != '\0') {
      // Opens the same object a second time, so the error must also be the same after an earlier
      // failure, and the checks below then see an object that has failed twice and still holds no
      // header, records or fields.
      EXPECT_EQ(RaisedCode([&] { OpenBytes(database, c.file, "DATABASE\\TEST.DBD"); }),
                errors::kFileSizeMismatch);
      EXPECT_EQ(database.GetHeader(), nullptr);
      EXPECT_EQ(database.GetRecordCount(), 0);
      EXPECT_EQ(database.GetTemplate().GetFieldCount(), 0);
    }
  }
}

TEST_F(ZelDbTest, AFailedOpenLeavesTheDatabaseAsItWas) {
  // The header promises 4 records, 160 bytes, but only 120 follow. Unlike the other cases, this
  // one has a valid name, header and template, so only the length can stop it.
  const Bytes mismatch = DbdBytes(4, kTestRecordSize, Join(ThreeRecords()));
  struct Case {
    const char* what;
    const char* fileName;
    Bytes file;
    std::uint32_t code;
  };
  // The cases fail for different reasons: extension, header, database name, template and length.
  // Together they check that Open changes nothing in the object until the whole of the new file
  // has been accepted.
  const Case cases[] = {
      {"another extension", "DATABASE\\TEST.DBT", DbdBytes(ThreeRecords()), errors::kUnrecognizedExtension},
      {"shorter than its header", "DATABASE\\TEST.DBD", Bytes(10), errors::kFileSizeMismatch},
      {"an impossible header", "DATABASE\\TEST.DBD", DbdBytes(-1, kTestRecordSize, {}), errors::kInvalidHeader},
      {"a DEX naming no plain file", "DATABASE\\UPDATE.DEX", DexBytes("..", kTestRecordSize, 0, {}),
       errors::kInvalidDatabaseName},
      {"a template that cannot be loaded", "DATABASE\\UPDATE.DEX", DexBytes("NONE.DBD", kTestRecordSize, 0, {}),
       platform::kErrorFileNotFound},
      {"a length the header disagrees with", "DATABASE\\TEST.DBD", mismatch, errors::kFileSizeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelDb database;
    OpenBytes(database, DexBytes({RecordBytes({.key = "X"})}), "DATABASE\\OLD.DEX");
    // Keeps a reference across the failed Open. Comparing addresses at the end shows that the very
    // same record object survives, not an equal one rebuilt after the failure, so references held
    // by callers stay valid.
    const ZelDbRecord& kept = database.GetRecord(0);
    EXPECT_EQ(RaisedCode([&] { OpenBytes(database, c.file, c.fileName); }), c.code);
    EXPECT_EQ(database.GetFileName(), "DATABASE\\OLD.DEX");
    EXPECT_EQ(database.GetTemplatePath(), "DATABASE\\TEST.DBT");
    ASSERT_NE(database.GetHeader(), nullptr);
    EXPECT_TRUE(database.IsDex());
    EXPECT_EQ(database.GetTemplate().GetFieldCount(), 6);
    EXPECT_EQ(Keys(database), std::vector<std::string>{"X"});
    EXPECT_EQ(&database.GetRecord(0), &kept);
  }
}

// A file shorter than its header reports the header size against the whole length; from there on,
// the record bytes are compared. A DBD cut to 96 bytes ends neatly after one record, yet must be
// refused because 40 is less than the promised 120.
TEST_F(ZelDbTest, EveryTruncationIsRefusedWithTheSizeMismatch) {
  const Bytes dbd = DbdBytes(ThreeRecords());
  const Bytes dex = DexBytes(ThreeRecords());
  for (const auto& [file, fileName, headerSize] :
       {std::tuple{dbd, "DATABASE\\TEST.DBD", 56}, std::tuple{dex, "DATABASE\\TEST.DEX", 40}}) {
    const char* name = fileName;  // a plain variable: lambdas cannot capture a structured binding in C++20
    // Length 0 is included on purpose: the buffer is then an empty vector, whose data() may be
    // null. The full length is left out because that file is valid.
    for (std::size_t length = 0; length < file.size(); ++length) {
      SCOPED_TRACE(testing::Message() << name << " cut to " << length);
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      ZelDb database;
      const std::string message = RaisedMessage([&] { OpenBytes(database, cut, name); });
      if (length < static_cast<std::size_t>(headerSize)) {
        EXPECT_EQ(message, FormatText("File size mismatch, computed = %i, actual = %i", headerSize,
                                      static_cast<int>(length)));
      }
      EXPECT_EQ(RaisedCode([&] { OpenBytes(database, cut, name); }), errors::kFileSizeMismatch);
    }
  }
}

// Checks the limits of count times size, which must be computed in more than 32 bits: 65536 *
// 65536 is 2^32 and would wrap to 0, passing for an empty database. A header that is possible but
// too large for the file gives the size mismatch instead.
TEST_F(ZelDbTest, OpenRefusesImpossibleHeaders) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    std::int32_t count;
    std::int32_t size;
    std::uint32_t code;
  };
  // The last two cases turn on the template's record size, not the header's size of 1. 2147483647
  // / 40 is 53687091, and that many records take 2147483640 bytes, just within the limit; one more
  // takes 2147483680 and is refused although the header's own product is small.
  const Case cases[] = {
      {"negative count", -1, 40, errors::kInvalidHeader},
      {"negative size", 1, -40, errors::kInvalidHeader},
      {"count above 0 with size 0", 3, 0, errors::kInvalidHeader},
      {"count times size is 2^31", 65536, 32768, errors::kInvalidHeader},
      {"count times size overflows 32 bits", 65536, 65536, errors::kInvalidHeader},
      {"count times size is 2^31-1, longer than the file", 1, kMax, errors::kFileSizeMismatch},
      {"records at the template's 40 bytes past 2^31-1", kMax / 40 + 1, 1, errors::kInvalidHeader},
      {"records at the template's 40 bytes just within", kMax / 40, 1, errors::kFileSizeMismatch},
  };
  for (const bool dex : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (dex ? " (DEX)" : " (DBD)"));
      // The two builders take their numbers in opposite order: DexBytes wants size before count,
      // DbdBytes count before size. Swapping them would still compile.
      const Bytes file =
          dex ? DexBytes("TEST.DBD", c.size, c.count, Bytes(80)) : DbdBytes(c.count, c.size, Bytes(80));
      const std::string name = dex ? "DATABASE\\TEST.DEX" : "DATABASE\\TEST.DBD";
      ZelDb database;
      EXPECT_EQ(RaisedCode([&] { OpenBytes(database, file, name); }), c.code);
      if (c.code == errors::kInvalidHeader) {
        EXPECT_EQ(RaisedMessage([&] { OpenBytes(database, file, name); }), "Invalid header in " + name);
      }
      EXPECT_EQ(database.GetRecordCount(), 0);
    }
  }
}

TEST_F(ZelDbTest, DexNamesThatAreNoPlainFileNameAreRefusedBeforeTheTemplate) {
  // Covers the empty name, both path separators, a drive prefix, control characters and the two
  // dot names. The \\x01 escape ends before the S because S is not a hexadecimal digit.
  const std::string_view badNames[] = {
      "", "..\\SYSTEM\\X.DBD", "SUB/TEST.DBD", "C:TEST.DBD", "TE\x01ST.DBD", "TEST.DBD\x7F", ".", ".."};
  for (const std::string_view name : badNames) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    const Bytes file = DexBytes(name, kTestRecordSize, 0, {});
    ZelDb database;
    // The code shows that the name is judged first: there is no template for SUB/TEST.DBD, so
    // looking for one would have given a file-not-found error instead.
    EXPECT_EQ(RaisedCode([&] { OpenBytes(database, file, "DATABASE\\UPDATE.DEX"); }),
              errors::kInvalidDatabaseName);
    EXPECT_EQ(RaisedMessage([&] { OpenBytes(database, file, "DATABASE\\UPDATE.DEX"); }),
              "Invalid database name " + std::string(name) + " in DATABASE\\UPDATE.DEX");
    EXPECT_EQ(database.GetTemplatePath(), "");
  }
}

// A DBD finds its template beside itself by swapping the extension. A DEX takes the name from its
// header and looks in DATABASE, even when the DEX lies in d:\\new. Extensions match in either
// case, and a header name with no extension gets .DBT. The name test.dbd keeps its lower case in
// the path and still has to load TEST.DBT.
TEST_F(ZelDbTest, ExtensionChoosesTheHeaderAndTheDexHeaderNamesTheTemplate) {
  struct Case {
    const char* fileName;
    Bytes file;
    bool dex;
    const char* templatePath;
  };
  const Case cases[] = {
      {"DATABASE\\TEST.DBD", DbdBytes(ThreeRecords()), false, "DATABASE\\TEST.DBT"},
      {"d:\\new\\update.dex", DexBytes(ThreeRecords()), true, "DATABASE\\TEST.DBT"},
      {"DATABASE\\OTHER.DEX", DexBytes("test.dbd", kTestRecordSize, 0, {}), true, "DATABASE\\test.DBT"},
      {"DATABASE\\OTHER.DEX", DexBytes("TEST", kTestRecordSize, 0, {}), true, "DATABASE\\TEST.DBT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    ZelDb database;
    OpenBytes(database, c.file, c.fileName);
    EXPECT_EQ(database.IsDex(), c.dex);
    EXPECT_EQ(database.GetTemplatePath(), c.templatePath);
    EXPECT_EQ(database.GetTemplate().GetFieldCount(), 6);
  }

  ZelDb database;
  EXPECT_EQ(RaisedMessage([&] { OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBT"); }),
            "Unrecognized extension .DBT");
  // AB is shorter than a dot and three letters, so finding the extension must cope with a name
  // that has no room for one.
  EXPECT_EQ(RaisedCode([&] { OpenBytes(database, DbdBytes(ThreeRecords()), "AB"); }),
            errors::kUnrecognizedExtension);
  EXPECT_EQ(database.GetFileName(), "");
}

TEST_F(ZelDbTest, GetRecordAndCheckRecordSizeReportTheirLimits) {
  ZelDb database;
  OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
  EXPECT_EQ(RaisedMessage([&] { database.GetRecord(3); }), "Asked for record 3 when only 3 available");
  EXPECT_EQ(RaisedCode([&] { database.GetRecord(-1); }), errors::kRecordOutOfRange);
  EXPECT_EQ(RaisedMessage([&] { database.ViewRecord(3); }), "Asked for record 3 when only 3 available");
  EXPECT_EQ(RaisedCode([&] { database.ViewRecord(-1); }), errors::kRecordOutOfRange);

  // A DEX whose 36-byte records differ from the template's 40 opens without complaint, since its
  // length agrees with its own header. The difference is reported only when CheckRecordSize is
  // called.
  ZelDb shortDex;
  OpenBytes(shortDex, DexBytes("TEST.DBD", 36, 1, Bytes(36)), "DATABASE\\UPDATE.DEX");
  EXPECT_EQ(RaisedMessage([&] { shortDex.CheckRecordSize(); }),
            "DATABASE\\UPDATE.DEX specifies 36 bytes, DATABASE\\TEST.DBT specifies 40 bytes");
  EXPECT_EQ(RaisedCode([&] { shortDex.CheckRecordSize(); }), errors::kRecordSizeMismatch);
}

// The changes apply one after another, each seeing the result of those before it. From A, B, C: B
// is replaced where it stands, D goes to the end, C goes, E comes and goes, and A is deleted and
// then added at the end. That leaves B, D, A.
TEST_F(ZelDbTest, MergeAddsReplacesAndDeletesInDexOrder) {
  ZelDb database;
  OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
  const Bytes dexFile =
      DexBytes({RecordBytes({.key = "B", .number = 20}), RecordBytes({.key = "D", .number = 4}),
                DeletionBytes("C"), DeletionBytes("X"), RecordBytes({.key = "E", .number = 5}),
                DeletionBytes("E"), DeletionBytes("A"), RecordBytes({.key = "A", .number = 10})});
  ZelDb dex;
  OpenBytes(dex, dexFile, "DATABASE\\UPDATE.DEX");

  DivertedMessages messages;
  // What the observer hears, one line per change as the progress line names it, with the
  // record's number field: a deletion hands over the database's record before it goes.
  std::string observed;
  // The enumerator's value indexes kNames, so the names must stay in the order in which
  // MergeChange declares its values. For a key that is already deleted the database has no record,
  // so the one handed over comes from the DEX.
  database.Merge(dex, [&](MergeChange change, const ZelDbRecord& record) {
    static constexpr const char* kNames[] = {"added", "replaced", "deleted", "already deleted"};
    observed += std::string(kNames[static_cast<int>(change)]) + " " + record.GetFieldText(0) + " " +
                record.GetFieldText("tnum") + "\n";
  });
  EXPECT_EQ(messages.Text(),
            "Replacing record B\nAdding record D\nDeleting record C\nRecord X already deleted.\n"
            "Adding record E\nDeleting record E\nDeleting record A\nAdding record A\n");
  EXPECT_EQ(observed,
            "replaced B 20\nadded D 4\ndeleted C 3\nalready deleted X 0\nadded E 5\ndeleted E 5\n"
            "deleted A 1\nadded A 10\n");
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"B", "D", "A"}));
  EXPECT_EQ(database.GetRecord(0).GetFieldText("tnum"), "20");
  EXPECT_EQ(database.GetRecord(2).GetFieldText("tnum"), "10");

  // The DEX database is left as it was loaded.
  ASSERT_EQ(dex.GetRecordCount(), 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::span<const std::byte> data = dex.GetRecord(i).Data();
    // Skips the 40-byte DEX header and compares each record with the input file. Merge must
    // therefore copy or share what it takes, not move it out of the DEX.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), dexFile.begin() + 40 + i * kTestRecordSize));
  }

  database.Write(sandbox_.PathOf("TEST.DBD"));
  const Bytes written = sandbox_.Read("TEST.DBD");
  EXPECT_EQ(ReadU32(written, ZelDbdHeader::kRecordCountOffset), 3u);
  EXPECT_EQ(written.size(), ZelDbdHeader::kSize + 3 * kTestRecordSize);
}

// The second K must find the record that the first one added during the same merge, or the list
// would end with two. Starting from an empty database also shows that the header's count follows
// at once, from 0 to 1, without a Write.
TEST_F(ZelDbTest, MergeOfARepeatedKeyAddsOnceAndReplacesAfterwards) {
  ZelDb database;
  OpenBytes(database, DbdBytes({}), "DATABASE\\TEST.DBD");
  ZelDb dex;
  OpenBytes(dex, DexBytes({RecordBytes({.key = "K", .number = 1}), RecordBytes({.key = "K", .number = 2})}),
            "DATABASE\\UPDATE.DEX");
  DivertedMessages messages;
  database.Merge(dex);
  EXPECT_EQ(messages.Text(), "Adding record K\nReplacing record K\n");
  ASSERT_EQ(database.GetRecordCount(), 1);
  EXPECT_EQ(database.GetRecord(0).GetFieldText("tnum"), "2");
  EXPECT_EQ(database.GetHeader()->GetRecordCount(), 1);
}

// The list is A1, B, A2. The DEX turns A1 into A10 and then deletes that same record, so A2 is
// left untouched behind B.
TEST_F(ZelDbTest, MergeChangesOnlyTheFirstOfDuplicateKeys) {
  ZelDb database;
  OpenBytes(database,
            DbdBytes({RecordBytes({.key = "A", .number = 1}), RecordBytes({.key = "B"}),
                      RecordBytes({.key = "A", .number = 2})}),
            "DATABASE\\TEST.DBD");
  ZelDb dex;
  OpenBytes(dex, DexBytes({RecordBytes({.key = "A", .number = 10}), DeletionBytes("A")}),
            "DATABASE\\UPDATE.DEX");
  database.Merge(dex);
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(database.GetRecord(1).GetFieldText("tnum"), "2");

  // In a new merge the remaining A is now the first of its key, so one deletion takes it and the
  // next finds nothing.
  ZelDb second;
  OpenBytes(second, DexBytes({DeletionBytes("A"), DeletionBytes("A")}), "DATABASE\\UPDATE.DEX");
  DivertedMessages messages;
  database.Merge(second);
  EXPECT_EQ(messages.Text(), "Deleting record A\nRecord A already deleted.\n");
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"B"}));
}

// By position the keys are m, \\xC8, k, a, ab, k, z. The two k records come out as 5 then 2, the
// higher position first. \\xC8 comes last because bytes compare as unsigned; as a signed char it
// would be negative and come first.
TEST_F(ZelDbTest, SortPutsEqualKeysAtTheHigherPositionFirstAndComparesUnsignedBytes) {
  ZelDb database;
  OpenBytes(
      database,
      DbdBytes({RecordBytes({.key = "m"}), RecordBytes({.key = "\xC8"}),
                RecordBytes({.key = "k", .number = 2}), RecordBytes({.key = "a"}), RecordBytes({.key = "ab"}),
                RecordBytes({.key = "k", .number = 5}), RecordBytes({.key = "z"})}),
      "DATABASE\\TEST.DBD");
  database.Sort();
  EXPECT_EQ(database.GetSortOrder(), (std::vector<std::int32_t>{3, 4, 5, 2, 0, 6, 1}));

  // An index key wins over field 0, and what follows a NUL in it takes no part.
  database.GetRecord(6).SetKey(std::string("A\0zzz", 5));
  // Records 6 and 0 now tie on A, provided the comparison stops at the NUL, so 6 precedes 0 by the
  // same rule for ties. The explicit length of 5 above is needed to get the NUL and the text after
  // it into the string at all.
  database.GetRecord(0).SetKey("A");
  database.Sort();
  EXPECT_EQ(database.GetSortOrder(), (std::vector<std::int32_t>{6, 0, 3, 4, 5, 2, 1}));

  database.Write(sandbox_.PathOf("SORTED.DBD"));
  const Bytes written = sandbox_.Read("SORTED.DBD");
  std::string order;
  // Reads the first character of field 0, which lies 4 bytes into each record after the 56-byte
  // header. The result starts with z and m although both were sorted as A: an index key affects
  // the order but is not written into the record.
  for (std::size_t i = 0; i < 7; ++i) order += static_cast<char>(written[56 + i * kTestRecordSize + 4]);
  EXPECT_EQ(order, "zmaakk\xC8");
}

TEST_F(ZelDbTest, IndexKeysStayWithTheirRecordsWhenARemovalClosesTheGap) {
  ZelDb database;
  OpenBytes(database, DbdBytes({RecordBytes({.key = "a"}), RecordBytes({.key = "b"}), RecordBytes({.key = "c"})}),
            "DATABASE\\TEST.DBD");
  // Gives a, b and c the keys z0, z1 and z2. If keys stayed at their positions when a is removed,
  // b would get z0 and d would get z2, and the sorted order would be 0, 1, 2 instead of the 2, 0,
  // 1 expected below.
  for (std::int32_t i = 0; i < 3; ++i) database.GetRecord(i).SetKey(FormatText("z%d", i));
  ZelDb dex;
  OpenBytes(dex, DexBytes({RecordBytes({.key = "d"}), DeletionBytes("a")}), "DATABASE\\UPDATE.DEX");
  database.Merge(dex);
  // b and c keep z1 and z2; the added d has no key of its own and sorts by field 0.
  database.Sort();
  EXPECT_EQ(database.GetSortOrder(), (std::vector<std::int32_t>{2, 0, 1}));
  EXPECT_EQ(database.GetRecord(2).GetKey(), "");
}

TEST_F(ZelDbTest, SortOfRecordsMostlyInKeyOrderAgreesWithAStableSort) {
  // A run in key order, then records out of order: keys equal to the run's, keys that tie with
  // run keys on the first eight bytes only, and keys before and after the run.
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back(FormatText("LONGKEY_%03d", i * 2));
  // These follow the run at positions 40 to 47. Key 010 also stands at position 5 of the run, so
  // its three copies must come out as 42, 41, 5.
  for (const int i : {7, 10, 10, 0, 79, 81, 33, 2}) keys.push_back(FormatText("LONGKEY_%03d", i));
  for (const char* key : {"A", "LONGKEY", "LONGKEY_", "Z", "A"}) keys.emplace_back(key);
  // Every record has the same field 0, so only the index keys set below can produce the expected
  // order.
  std::vector<Bytes> records(keys.size(), RecordBytes({.key = "x"}));
  ZelDb database;
  OpenBytes(database, DbdBytes(records), "DATABASE\\TEST.DBD");
  for (std::size_t i = 0; i < keys.size(); ++i) database.GetRecord(static_cast<std::int32_t>(i)).SetKey(keys[i]);

  std::vector<std::int32_t> expected(keys.size());
  std::iota(expected.begin(), expected.end(), 0);
  // Restates the sort rule independently: by key, then the higher position first. No two positions
  // compare equal, so exactly one result is right.
  std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
    return keys[a] != keys[b] ? keys[a] < keys[b] : a > b;
  });
  database.Sort();
  EXPECT_EQ(database.GetSortOrder(), expected);
}

TEST_F(ZelDbTest, IntegerKeysSortAsText) {
  // The fields start at bytes 4 and 8 and are 4 bytes long, so a record is 12 bytes, the size
  // given to DbdBytes below. The builder's leading U32 fills the 4 bytes before the first field.
  sandbox_.Put("INTS.DBT", "2\nikey,4,4,I\ninam,8,4,C\n");
  const auto record = [](std::int32_t key) {
    ByteBuilder bytes;
    bytes.U32(1).I32(key).Text("n", 4);
    return bytes.Get();
  };
  ZelDb database;
  OpenBytes(database, DbdBytes(3, 12, Join({record(9), record(10), record(-1)})), "DATABASE\\INTS.DBD");
  database.Sort();
  EXPECT_EQ(database.GetSortOrder(), (std::vector<std::int32_t>{2, 1, 0}));  // "-1" < "10" < "9"
}

TEST_F(ZelDbTest, WriteStampsTheTimeAndWritesListOrderWithoutASort) {
  const Bytes original = DbdBytes(ThreeRecords());
  // The fixed clock lets the test name the exact stamp, and lets MakeFile be compared with the
  // written file byte for byte, which a clock that moved between the two calls would upset.
  FixedClockPlatform os(0x11223344);
  ZelDb database(os);
  OpenBytes(database, original, "DATABASE\\TEST.DBD");
  ZelDb dex;
  // The added key 0 would sort before B and C. Finding it last in the file shows that Write keeps
  // list order when Sort has not been called.
  OpenBytes(dex, DexBytes({DeletionBytes("A"), RecordBytes({.key = "0"})}), "DATABASE\\UPDATE.DEX");
  database.Merge(dex);
  database.Write(sandbox_.PathOf("TEST.DBD"));

  const Bytes written = sandbox_.Read("TEST.DBD");
  EXPECT_EQ(database.MakeFile(), written);
  ASSERT_EQ(written.size(), 56u + 3 * 40);
  // Only bytes 12 to 19 of the header may change: the time at 12 and the record count at 16. The
  // parts before and after are carried over from the file that was opened.
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + 12, original.begin()));
  EXPECT_EQ(ReadU32(written, 12), 0x11223344u);
  EXPECT_EQ(ReadU32(written, 16), 3u);
  EXPECT_TRUE(std::equal(written.begin() + 20, written.begin() + 56, original.begin() + 20));
  const Bytes expectedRecords = Join({ThreeRecords()[1], ThreeRecords()[2], RecordBytes({.key = "0"})});
  EXPECT_TRUE(std::equal(written.begin() + 56, written.end(), expectedRecords.begin()));
}

TEST_F(ZelDbTest, AFailedWriteLeavesThePreviousFileAndNamesTheTarget) {
  const Bytes previous = DbdBytes({RecordBytes({.key = "OLD"})});
  sandbox_.Put("TEST.DBD", previous);
  const std::string target = sandbox_.PathOf("TEST.DBD");
  FaultyPlatform os;
  ZelDb database(os);
  OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");

  // The fault is not persistent and strikes one call only, so it is armed again before each Write.
  // Both the write and the create failure must name the target file, whichever file was being
  // written at the time.
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kWrite);
  EXPECT_EQ(RaisedCode([&] { database.Write(target); }), platform::kErrorDiskFull);
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kWrite);
  EXPECT_EQ(RaisedMessage([&] { database.Write(target); }), "Unable to write to " + target);
  EXPECT_EQ(sandbox_.Read("TEST.DBD"), previous);

  os.FailAt(1, platform::kErrorAccessDenied, false, FaultyPlatform::kCreate);
  EXPECT_EQ(RaisedMessage([&] { database.Write(target); }), "Unable to open file " + target + "\n");
  os.FailAt(1, platform::kErrorAccessDenied, false, FaultyPlatform::kCreate);
  EXPECT_EQ(RaisedCode([&] { database.Write(target); }), platform::kErrorAccessDenied);
  EXPECT_EQ(sandbox_.Read("TEST.DBD"), previous);
  // The listing shows that a failed Write also removes any temporary file it made in the
  // directory.
  EXPECT_EQ(EntriesOf(sandbox_.Dir().Path() / "DATABASE"),
            (std::vector<std::string>{"TEST.DBD", "TEST.DBT"}));
}

TEST_F(ZelDbTest, AFaultAtAnyCallLeavesTheOldFileOrTheWholeNewOne) {
  const Bytes previous = DbdBytes({RecordBytes({.key = "OLD"})});
  for (const bool persistent : {false, true}) {
    // Moves the fault one platform call further on each round. The loop ends when n exceeds the
    // number of calls Write makes: the fault has then not fired, and the write must have succeeded
    // in full.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "call " << n << (persistent ? " onwards" : " only"));
      const Sandbox sandbox;
      sandbox.Put("TEST.DBT", kTestTemplate);
      sandbox.Put("TEST.DBD", previous);
      FaultyPlatform os;
      ZelDb database(os);
      OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
      // Armed only after Open, so that the calls counted are those of Write.
      os.FailAt(n, platform::kErrorDiskFull, persistent);
      const std::uint32_t code = RaisedCode([&] { database.Write(sandbox.PathOf("TEST.DBD")); });
      if (!os.Fired()) {
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(sandbox.Read("TEST.DBD").size(), 56u + 3 * 40);
        break;
      }
      EXPECT_EQ(code, platform::kErrorDiskFull);
      // Only the directory flush comes after the move into place.
      if (os.FirstFailed() == FaultyPlatform::kFlushDirectory) {
        EXPECT_EQ(sandbox.Read("TEST.DBD").size(), 56u + 3 * 40);
      } else {
        EXPECT_EQ(sandbox.Read("TEST.DBD"), previous);
      }
      // With a persistent fault the cleanup calls fail too, so a temporary may remain; the
      // directory is checked only when the fault strikes once.
      if (!persistent) {
        EXPECT_EQ(EntriesOf(sandbox.Dir().Path() / "DATABASE"),
                  (std::vector<std::string>{"TEST.DBD", "TEST.DBT"}));
      }
    }
  }
}

TEST_F(ZelDbTest, ExpandRecordSizeBringsADexToTheTemplatesSize) {
  ZelDb dbd;
  OpenBytes(dbd, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
  EXPECT_EQ(RaisedMessage([&] { dbd.ExpandRecordSize(); }), "Can't expand size of a DBD");
  EXPECT_EQ(RaisedCode([&] { dbd.ExpandRecordSize(); }), errors::kCannotExpandDbd);

  const std::vector<Bytes> full = ThreeRecords();
  // Tries one size below and one above the template's 40. Records of 36 bytes must gain 4 zero
  // bytes, and those of 44 must lose their last 4.
  for (const std::int32_t size : {36, 44}) {
    SCOPED_TRACE(size);
    Bytes records;
    for (const Bytes& record : full) {
      Bytes resized = record;
      // At 44 bytes the added tail is filled with X, so any of it surviving the cut to 40 would
      // show up in the comparison below.
      resized.resize(static_cast<std::size_t>(size), std::byte{'X'});
      records.insert(records.end(), resized.begin(), resized.end());
    }
    ZelDb dex;
    OpenBytes(dex, DexBytes("TEST.DBD", size, 3, records), "DATABASE\\UPDATE.DEX");
    dex.ExpandRecordSize();
    EXPECT_EQ(dex.CheckRecordSize(), kTestRecordSize);
    dex.Write(sandbox_.PathOf("UPDATE.DEX"));
    const Bytes written = sandbox_.Read("UPDATE.DEX");
    ASSERT_EQ(written.size(), 40u + 3 * 40);
    // The record size in the header must change along with the records; left at 36 or 44, it would
    // disagree with the 120 bytes that follow.
    EXPECT_EQ(ReadU32(written, ZelDexHeader::kRecordSizeOffset), 40u);
    for (std::size_t i = 0; i < 3; ++i) {
      Bytes expected = full[i];
      if (size < 40) std::fill(expected.begin() + size, expected.end(), std::byte{0});
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                             written.begin() + 40 + static_cast<std::ptrdiff_t>(i * 40)));
    }
  }
}

// Removal goes by the identity of the object, not by its key or content. After A is gone the
// positions close up, so record 1 is C and removing it leaves B.
TEST_F(ZelDbTest, RemoveRecordTakesThatVeryRecordOut) {
  ZelDb database;
  OpenBytes(database, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
  ZelDb other;
  OpenBytes(other, DbdBytes(ThreeRecords()), "DATABASE\\TEST.DBD");
  database.RemoveRecord(other.GetRecord(0));  // equal content, another object
  EXPECT_EQ(database.GetRecordCount(), 3);
  database.RemoveRecord(database.GetRecord(0));
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"B", "C"}));
  database.RemoveRecord(database.GetRecord(1));
  EXPECT_EQ(Keys(database), (std::vector<std::string>{"B"}));
}

}  // namespace
