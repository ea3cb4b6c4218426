#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "DbLib/ZelDb.h"
#include "common/ErrorCodes.h"
#include "tests/DbLib/DbFixtures.h"
#include "common/DivertedMessages.h"
#include "tests/support/Raised.h"

namespace {

// Field 0 and field 2 describe the same 8 bytes: FindRecord answers field 0 from its hash
// index and field 2 by walking the records, so the two must always agree.
constexpr std::string_view kTwinKeyTemplate =
    "4\n"
    "tkey,4,8,C\n"
    "tnum,12,4,I\n"
    "twin,4,8,C\n"
    "tend,16,4,I\n";
constexpr std::int32_t kTwinRecordSize = 20;

Bytes TwinRecord(std::string_view key, std::int32_t number, bool deletion = false) {
  ByteBuilder bytes;
  bytes.U32(deletion ? '*' : 1).Text(key, 8).I32(number).I32(0);
  return bytes.Get();
}

void OpenBytes(ZelDb& database, const Bytes& bytes, const std::string& name) {
  FileImage image;
  image.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), name, 0);
  database.Open(image);
}

// The lookup rule written out plainly: compare the probe's 8 key bytes, or for a probe holding
// a NUL its bytes up to and including that NUL, with each record in list order.
const ZelDbRecord* ScanForKey(const ZelDb& database, const ZelDbRecord& probe) {
  const std::byte* key = probe.Data().data() + 4;
  std::size_t length = 8;
  for (std::size_t i = 0; i < 8; ++i) {
    if (key[i] == std::byte{0}) {
      length = i + 1;
      break;
    }
  }
  for (std::int32_t i = 0; i < database.GetRecordCount(); ++i) {
    const ZelDbRecord& record = database.GetRecord(i);
    if (std::memcmp(record.Data().data() + 4, key, length) == 0) return &record;
  }
  return nullptr;
}

class FindRecordTest : public testing::Test {
 protected:
  FindRecordTest() { sandbox_.Put("TWIN.DBT", kTwinKeyTemplate); }
  Sandbox sandbox_;
};

TEST_F(FindRecordTest, TextKeysCompareUpToTheProbesTerminator) {
  ZelDb database;
  OpenBytes(database,
            DbdBytes(4, kTwinRecordSize,
                     Join({TwinRecord(std::string_view("ABC\0", 4), 0),
                           TwinRecord(std::string_view("AB\0qqqqq", 8), 1), TwinRecord("ABCDEFGH", 2),
                           TwinRecord(std::string_view("AB\0rrrrr", 8), 3)})),
            "DATABASE\\TWIN.DBD");
  const ZelDbTemplate& layout = database.GetTemplate();
  struct Case {
    const char* what;
    Bytes probe;
    std::int32_t found;  // the record's number; -1 for none
  };
  const Case cases[] = {
      {"what follows the terminators is ignored", TwinRecord(std::string_view("AB\0xyz", 6), 9), 1},
      {"a database key that goes on does not match", TwinRecord(std::string_view("A\0", 2), 9), -1},
      {"a full-width probe compares the whole width", TwinRecord("ABCDEFGH", 9), 2},
      {"a full-width probe never matches a shorter key", TwinRecord("ABCDEFGX", 9), -1},
      {"an empty probe matches only an empty key", TwinRecord("", 9), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZelDbRecord probe(layout, c.probe);
    for (const std::int32_t field : {0, 2}) {
      const ZelDbRecord* found = database.FindRecord(probe, field);
      EXPECT_EQ(found == nullptr ? -1 : std::stoi(found->GetFieldText("tnum")), c.found) << "field " << field;
    }
  }
  const ZelDbRecord probe(layout, TwinRecord("AB", 0));
  EXPECT_EQ(database.FindRecord(probe, -1), nullptr);
  EXPECT_EQ(RaisedMessage([&] { database.FindRecord(probe, 4); }), "Asked for field 4 when only 4 available");
}

TEST_F(FindRecordTest, NumberKeysCompareTheWholeWidth) {
  sandbox_.Put("NUMS.DBT", "2\nnkey,4,4,I\nnend,8,4,C\n");
  const auto record = [](std::int32_t key, std::string_view tail) {
    ByteBuilder bytes;
    bytes.U32(1).I32(key).Text(tail, 4);
    return bytes.Get();
  };
  ZelDb database;
  OpenBytes(database, DbdBytes(2, 12, Join({record(0x100, "a"), record(0, "b")})), "DATABASE\\NUMS.DBD");
  // An integer holding zero bytes is not cut at them: 0 matches 0 only, not 0x100.
  const ZelDbRecord zero(database.GetTemplate(), record(0, "x"));
  ASSERT_NE(database.FindRecord(zero, 0), nullptr);
  EXPECT_EQ(database.FindRecord(zero, 0)->GetFieldText(1), "b");
}

// Fields of width 0 make records of 0 bytes, whatever size the header gives. Found by fuzzing:
// the walk over such records handed memcmp a null pointer.
TEST_F(FindRecordTest, AFieldOfWidthZeroMatchesTheFirstRecordEvenWithoutBytes) {
  sandbox_.Put("NONE.DBT", "2\nzkey,0,0,C\nzend,0,0,C\n");
  ZelDb database;
  OpenBytes(database, DbdBytes(2, 4, Join({ToBytes("abcd"), ToBytes("efgh")})), "DATABASE\\NONE.DBD");
  ASSERT_EQ(database.GetRecordCount(), 2);
  const ZelDbRecord& first = database.GetRecord(0);
  EXPECT_TRUE(first.Data().empty());
  EXPECT_EQ(database.FindRecord(database.GetRecord(1), 1), &first);
  EXPECT_EQ(database.FindRecord(database.GetRecord(1), 0), &first);
}

// Random databases with many duplicate keys, short keys with random bytes after their
// terminator and full-width keys; random probes and merges. The hash lookup, by handle and by
// position, the scan inside ZelDb (field 2) and the plain scan above must name the same record
// every time.
TEST_F(FindRecordTest, HashLookupAgreesWithAPlainScanOnRandomDatabases) {
  std::mt19937 random(2024);
  const auto randomKey = [&] {
    std::string key(8, '\0');
    const std::size_t length = random() % 10;  // 8 or 9: full width
    for (std::size_t i = 0; i < 8; ++i)
      key[i] = i < length ? "AB"[random() % 2] : static_cast<char>(random() % 4);
    if (length < 8) key[length] = '\0';
    return key;
  };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::vector<Bytes> records;
    const int count = 1 + static_cast<int>(random() % 200);
    for (int i = 0; i < count; ++i) records.push_back(TwinRecord(randomKey(), i));
    ZelDb database;
    OpenBytes(database, DbdBytes(count, kTwinRecordSize, Join(records)), "DATABASE\\TWIN.DBD");

    for (int step = 0; step < 4; ++step) {
      // Ask through FindRecord first: right after a merge the index is the one the merge kept
      // current, before anything closes the gaps its deletions left.
      std::vector<std::unique_ptr<ZelDbRecord>> probes;
      std::vector<const ZelDbRecord*> hashed;
      std::vector<const ZelDbRecord*> walked;
      std::vector<std::int32_t> positions;
      for (int probeNumber = 0; probeNumber < 100; ++probeNumber) {
        probes.push_back(std::make_unique<ZelDbRecord>(database.GetTemplate(), TwinRecord(randomKey(), -1)));
        hashed.push_back(database.FindRecord(*probes.back(), 0));
        walked.push_back(database.FindRecord(*probes.back(), 2));
        positions.push_back(database.FindPosition(*probes.back(), 0));
      }
      for (std::size_t i = 0; i < probes.size(); ++i) {
        const ZelDbRecord* expected = ScanForKey(database, *probes[i]);
        ASSERT_EQ(hashed[i], expected) << "probe " << i;
        ASSERT_EQ(walked[i], expected) << "probe " << i;
        // The position names the same record, and a view of it holds that record's very bytes.
        ASSERT_EQ(positions[i] < 0 ? nullptr : &std::as_const(database).GetRecord(positions[i]), expected)
            << "probe " << i;
        if (expected != nullptr) {
          ASSERT_EQ(database.ViewRecord(positions[i]).Data().data(), expected->Data().data()) << "probe " << i;
        }
      }
      // Change the database through a merge of random additions, replacements and deletions.
      std::vector<Bytes> changes;
      for (int i = 0; i < 60; ++i) changes.push_back(TwinRecord(randomKey(), 1000 + i, random() % 2 == 0));
      ZelDb dex;
      OpenBytes(dex, DexBytes("TWIN.DBD", kTwinRecordSize, 60, Join(changes)), "DATABASE\\TWIN.DEX");
      DivertedMessages quiet;
      database.Merge(dex);
    }
  }
}

// A merge against a plain model of the rules: the list after the merge must be the model's.
TEST_F(FindRecordTest, MergeAgreesWithAModelOfTheRules) {
  std::mt19937 random(99);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<std::string, int>> model;  // key text and number, in list order
    std::vector<Bytes> records;
    for (int i = 0; i < 50; ++i) {
      const std::string key(1, "ABCDEFGHIJ"[random() % 10]);
      records.push_back(TwinRecord(key, i));
      model.emplace_back(key, i);
    }
    std::vector<Bytes> changes;
    for (int i = 0; i < 80; ++i) {
      const std::string key(1, "ABCDEFGHIJKL"[random() % 12]);
      const bool deletion = random() % 3 == 0;
      changes.push_back(TwinRecord(key, 100 + i, deletion));
      const auto found =
          std::find_if(model.begin(), model.end(), [&](const auto& entry) { return entry.first == key; });
      if (deletion && found != model.end()) model.erase(found);
      if (!deletion && found != model.end()) found->second = 100 + i;
      if (!deletion && found == model.end()) model.emplace_back(key, 100 + i);
    }
    ZelDb database;
    OpenBytes(database, DbdBytes(50, kTwinRecordSize, Join(records)), "DATABASE\\TWIN.DBD");
    ZelDb dex;
    OpenBytes(dex, DexBytes("TWIN.DBD", kTwinRecordSize, 80, Join(changes)), "DATABASE\\TWIN.DEX");
    DivertedMessages quiet;
    database.Merge(dex);
    ASSERT_EQ(database.GetRecordCount(), static_cast<std::int32_t>(model.size()));
    for (std::size_t i = 0; i < model.size(); ++i) {
      EXPECT_EQ(database.GetRecord(static_cast<std::int32_t>(i)).GetFieldText(0), model[i].first);
      EXPECT_EQ(database.GetRecord(static_cast<std::int32_t>(i)).GetFieldText(1),
                std::to_string(model[i].second));
    }
  }
}

// A merge looks up only the DEX's keys, with an index of about just those when there was none:
// the records it did not touch must be found afterwards all the same.
TEST_F(FindRecordTest, AfterAMergeEveryKeyIsFoundAsAScanFindsIt) {
  for (const bool indexedBefore : {false, true}) {
    SCOPED_TRACE(indexedBefore ? "indexed before the merge" : "no index before the merge");
    ZelDb database;
    OpenBytes(database,
              DbdBytes(4, kTwinRecordSize,
                       Join({TwinRecord("A", 0), TwinRecord("B", 1), TwinRecord("A", 2), TwinRecord("C", 3)})),
              "DATABASE\\TWIN.DBD");
    const ZelDbRecord probeC(database.GetTemplate(), TwinRecord("C", -1));
    if (indexedBefore) {
      ASSERT_NE(database.FindRecord(probeC, 0), nullptr);
    }
    ZelDb dex;
    OpenBytes(dex, DexBytes("TWIN.DBD", kTwinRecordSize, 2, Join({TwinRecord("B", 10), TwinRecord("D", 11)})),
              "DATABASE\\TWIN.DEX");
    DivertedMessages quiet;
    database.Merge(dex);
    for (const char* key : {"A", "B", "C", "D", "E"}) {
      SCOPED_TRACE(key);
      const ZelDbRecord probe(database.GetTemplate(), TwinRecord(key, -1));
      const ZelDbRecord* found = database.FindRecord(probe, 0);
      EXPECT_EQ(found, ScanForKey(database, probe));
      EXPECT_EQ(found == nullptr, std::string_view(key) == "E");
    }
  }
}

}  // namespace
