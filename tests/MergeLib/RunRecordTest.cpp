/*
 * Checks that a run record survives being written as text and read back, that damaged text is
 * refused, and that counts for one database add up. The text has one line per value, a key
 * followed by a space and the value, with the time first and the ending last. SampleRecord feeds
 * both the exact-text test and the refusal test, so a change to its values also changes the text
 * expected there.
 */
#include "MergeLib/RunRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

RunRecord SampleRecord() {
  RunRecord record;
  record.startedUtc = 1'797'289'981;
  record.switches = {"-S", "-K"};
  // A name may hold anything a file name can, even a line break.
  record.dexFiles = {"C:\\Updates\\AIRPORT.DEX", "100% new\nnames.dex", "\x7f\xe9t\xe9.dex", ""};
  // The counts are records before, after, added, replaced and deleted. They agree with each other:
  // 38 + 3 - 0 = 41, and 1,200,000 + 0 - 2 = 1,199,998. Replaced records do not change the total.
  record.databases = {{"AIRPORT", 38, 41, 3, 3, 0}, {"WAYPOINT", 1'200'000, 1'199'998, 0, 5, 2}};
  record.ending = {RunEnding::Kind::kStopped, 0x2000c};
  return record;
}

void ExpectSame(const RunRecord& actual, const RunRecord& expected) {
  EXPECT_EQ(actual.startedUtc, expected.startedUtc);
  EXPECT_EQ(actual.switches, expected.switches);
  EXPECT_EQ(actual.dexFiles, expected.dexFiles);
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
  // carries on.
  ASSERT_EQ(actual.databases.size(), expected.databases.size());
  for (std::size_t i = 0; i < actual.databases.size(); ++i) {
    const DatabaseChanges& a = actual.databases[i];
    const DatabaseChanges& e = expected.databases[i];
    EXPECT_EQ(a.database, e.database);
    EXPECT_EQ((std::array{a.recordsBefore, a.recordsAfter, a.added, a.replaced, a.deleted}),
              (std::array{e.recordsBefore, e.recordsAfter, e.added, e.replaced, e.deleted}));
  }
  // Comparing the text covers the kind and, for a stopped run, its error code.
  EXPECT_EQ(actual.ending.Text(), expected.ending.Text());
}

TEST(RunRecordTest, ReadsBackWhatItWrites) {
  const RunRecord record = SampleRecord();
  const std::string text = record.ToText();
  // Only bytes that would upset the line format are escaped: the percent sign becomes %25, the
  // line break %0A and byte 0x7F %7F. Spaces and the bytes 0xE9 pass unchanged, and an empty name
  // still gets its line, with nothing after the space.
  EXPECT_EQ(text,
            "time 1797289981\n"
            "switch -S\n"
            "switch -K\n"
            "dex C:\\Updates\\AIRPORT.DEX\n"
            "dex 100%25 new%0Anames.dex\n"
            "dex %7F\xe9t\xe9.dex\n"
            "dex \n"
            "database AIRPORT 38 41 3 3 0\n"
            "database WAYPOINT 1200000 1199998 0 5 2\n"
            "ending error 0x2000c\n");
  const std::optional<RunRecord> read = RunRecord::FromText(text);
  ASSERT_TRUE(read);
  ExpectSame(*read, record);

  // These records have no switches, files or databases, so those lines must be optional. An
  // unfinished run has to read back too, not just a completed one.
  for (const RunEnding ending : {RunEnding{}, RunEnding{RunEnding::Kind::kMerged}}) {
    RunRecord other;
    other.ending = ending;
    const std::optional<RunRecord> again = RunRecord::FromText(other.ToText());
    ASSERT_TRUE(again) << other.ToText();
    ExpectSame(*again, other);
  }
}

TEST(RunRecordTest, EndingsReadAsTheHistoryShowsThem) {
  EXPECT_EQ(RunEnding{}.Text(), "unfinished");
  EXPECT_EQ((RunEnding{RunEnding::Kind::kMerged}).Text(), "merged");
  EXPECT_EQ((RunEnding{RunEnding::Kind::kStopped, 0x20005}).Text(), "error 0x20005");
  // The code is printed in hexadecimal: 112 = 7 * 16 + 0, hence 0x70.
  EXPECT_EQ((RunEnding{RunEnding::Kind::kStopped, 112}).Text(), "error 0x70");
}

TEST(RunRecordTest, RefusesWhatItDidNotWrite) {
  const std::string good = SampleRecord().ToText();
  // Each text departs from the written form in one respect, so a refusal can be put down to that.
  // The signed cases matter because common number parsers such as strtol accept a sign, which must
  // not count as a hex digit here. In the last case the two spaces enclose an empty name, though
  // all five counts are present.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"last line unended", good.substr(0, good.size() - 1)},
      {"no time", good.substr(good.find('\n') + 1)},
      {"no ending", good.substr(0, good.find("ending"))},
      {"two times", "time 1\n" + good},
      {"two endings", good + "ending merged\n"},
      {"unknown key", good + "colour blue\n"},
      {"line without a value", "time 1\nending\n"},
      {"time not a number", "time soon\nending merged\n"},
      {"unknown ending", "time 1\nending crashed\n"},
      {"error without its code", "time 1\nending error 0x\n"},
      {"signed error code", "time 1\nending error 0x-5\n"},
      {"escape cut short", "time 1\ndex a%4\nending merged\n"},
      {"escape not hex", "time 1\ndex a%G0b\nending merged\n"},
      {"escape with a sign", "time 1\ndex a%+1b\nending merged\n"},
      {"database count missing", "time 1\ndatabase AIRPORT 1 2 3 4\nending merged\n"},
      {"database count too many", "time 1\ndatabase AIRPORT 1 2 3 4 5 6\nending merged\n"},
      {"database count not a number", "time 1\ndatabase AIRPORT 1 2 x 4 5\nending merged\n"},
      {"database without a name", "time 1\ndatabase  1 2 3 4 5\nending merged\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(RunRecord::FromText(c.text));
  }
}

TEST(RunRecordTest, AddSumsTheDexFilesOfOneDatabase) {
  RunRecord record;
  record.Add({"RUNWAY", 38, 41, 4, 1, 1});
  record.Add({"AIRPORT", 37, 38, 3, 3, 2});
  // RUNWAY is found again by name although AIRPORT came between. The count before stays that of
  // the first call (38), the count after becomes that of the last (45), and the rest are summed: 4
  // + 5 = 9 added, 1 + 2 = 3 replaced, 1 + 1 = 2 deleted.
  record.Add({"RUNWAY", 41, 45, 5, 2, 1});
  ASSERT_EQ(record.databases.size(), 2u);
  const DatabaseChanges& runway = record.databases[0];
  EXPECT_EQ(runway.database, "RUNWAY");
  EXPECT_EQ((std::array{runway.recordsBefore, runway.recordsAfter, runway.added, runway.replaced, runway.deleted}),
            (std::array<std::int64_t, 5>{38, 45, 9, 3, 2}));
  // Entries stay in the order in which their databases were first added.
  EXPECT_EQ(record.databases[1].database, "AIRPORT");
}

}  // namespace
