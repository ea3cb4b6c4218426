/*
 * Runs the -R step on DEX files made by RunwayFixture and checks the printed lines, the bytes left
 * on disk and, for a refused file, what the listener was told. A DEX runway takes the key of a
 * database runway with the same airport and runway id. Small cases are worked out by hand, while
 * random ones are checked against PairwiseMatch, a plain double loop that defines both the final
 * keys and the order of the lines. Messages are captured by a DivertedMessages object, which has
 * to exist before the step runs.
 */
#include <gtest/gtest.h>

#include <random>

#include "MergeLib/RunwayKeyMatching.h"
#include "tests/MergeLib/RunwayFixture.h"
#include "common/DivertedMessages.h"
#include "tests/support/Raised.h"

namespace {

// Runs -R on DEX file `name` as a merge on disk does; `heard` gets what its listener is told.
void MatchOnDisk(const std::string& name, HeardChanges& heard) {
  DiskWorkspace workspace;
  MatchRunwayKeys(name, workspace, heard);
}

std::string ReplacingLine(const std::string& oldKey, const Runway& now) {
  return "Replacing runway key " + oldKey + " with " + now.key + " for airport " + now.airport + " runway " +
         now.id + "\n";
}

// What comparing every pair of database and DEX runways does: the lines it prints and the
// DEX runways it leaves.
std::string PairwiseMatch(const std::vector<Runway>& database, std::vector<Runway>& dex) {
  // The database is the outer loop, so lines come in database order and, within one database
  // runway, in DEX order. `dex` is changed in place: a runway given a key by one database entry
  // can be given another by a later one, with a line for each change.
  std::string lines;
  for (const Runway& runway : database) {
    for (Runway& candidate : dex) {
      if (candidate.airport != runway.airport || candidate.id != runway.id || candidate.key == runway.key)
        continue;
      // Has to come before the assignment, as the line needs the key about to be overwritten.
      lines += ReplacingLine(candidate.key, {runway.key, candidate.airport, candidate.id});
      candidate.key = runway.key;
    }
  }
  return lines;
}

TEST(RunwayKeyMatchingTest, GivesDexRunwaysTheKeyOfTheLastMatchingDatabaseRunway) {
  // K1 and K2 describe the same runway, so X1 becomes K1 and then K2, and both steps are printed.
  // The EGLL runway already has key K3, and LFPG 08L has no counterpart, so neither is touched.
  const RunwayFixture fixture({{"K1", "KJFK", "04L"}, {"K2", "KJFK", "04L"}, {"K3", "EGLL", "09R"}});
  const std::string dex =
      fixture.WriteDex({{"X1", "KJFK", "04L"}, {"K3", "EGLL", "09R"}, {"X9", "LFPG", "08L"}});
  const DivertedMessages captured;
  HeardChanges heard;
  MatchOnDisk(dex, heard);
  EXPECT_EQ(captured.Text(), "Checking runway DB for mismatches, may take a while...\n" +
                                 ReplacingLine("X1", {"K1", "KJFK", "04L"}) +
                                 ReplacingLine("K1", {"K2", "KJFK", "04L"}) + "Saved " + dex +
                                 " with new record keys\n");
  // Same size and order; only the first runway's key changed.
  EXPECT_EQ(ReadFileBytes(dex),
            RunwayFixture::DexBytes({{"K2", "KJFK", "04L"}, {"K3", "EGLL", "09R"}, {"X9", "LFPG", "08L"}}));
}

TEST(RunwayKeyMatchingTest, MakesTheSameChangesInTheSameOrderAsComparingEveryPair) {
  // The fixed seed makes a failing round repeatable. The standard fixes this generator's numbers,
  // and they are reduced with % instead of a library distribution, whose results may differ
  // between implementations.
  std::mt19937 random(7);
  const char* airports[] = {"KJFK", "EGLL", "LFPG", "EDDF"};
  const char* ids[] = {"04L", "22R", "09"};
  auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
  auto key = [&] {
    std::string text = "D";  // appended, not "D" + ...: GCC 12 warns falsely (-Wrestrict) about that
    text += std::to_string(random() % 20);
    return text;
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<Runway> database, dex;
    // Four airports and three ids give 12 combinations, so 30 database runways must repeat some of
    // them. That brings about the chains of replacements this test is after. The braces evaluate
    // their calls from left to right, which keeps the random sequence in a fixed order.
    for (int i = 0; i < 30; ++i) database.push_back({key(), pick(airports), pick(ids)});
    for (int i = 0; i < 15; ++i) dex.push_back({key(), pick(airports), pick(ids)});
    const RunwayFixture fixture(database);
    const std::string path = fixture.WriteDex(dex);
    // Must follow WriteDex: the file needs the old keys, while this call turns `dex` into the
    // runways expected at the end of the round.
    const std::string expectedLines = PairwiseMatch(database, dex);
    const DivertedMessages captured;
    HeardChanges heard;
    MatchOnDisk(path, heard);
    const std::string header = "Checking runway DB for mismatches, may take a while...\n";
    if (expectedLines.empty()) {
      EXPECT_EQ(captured.Text(), header + "No mismatched runway keys found.\n");
    } else {
      EXPECT_EQ(captured.Text(), header + expectedLines + "Saved " + path + " with new record keys\n");
    }
    // Holds for a round without changes as well, since PairwiseMatch then left `dex` as it was
    // written.
    EXPECT_EQ(ReadFileBytes(path), RunwayFixture::DexBytes(dex));
  }
}

TEST(RunwayKeyMatchingTest, LeavesFilesAloneWhenNothingChanges) {
  const RunwayFixture fixture({{"K1", "KJFK", "04L"}});
  struct Case {
    const char* what;
    std::vector<Runway> dex;
    std::string databaseName;
    std::string expected;
  };
  // The lower-case name still gets the runway messages, so the database name is matched without
  // regard to case. A DEX for another database is passed over without any output, even though its
  // airport and id would match.
  const Case cases[] = {
      {"keys already right",
       {{"K1", "KJFK", "04L"}},
       "RUNWAY.DBD",
       "Checking runway DB for mismatches, may take a while...\nNo mismatched runway keys found.\n"},
      {"no records",
       {},
       "runway.dbd",
       "Checking runway DB for mismatches, may take a while...\nNo mismatched runway keys found.\n"},
      {"another database", {{"X1", "KJFK", "04L"}}, "AIRPORT.DBD", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string dex = fixture.WriteDex(test.dex, test.databaseName);
    const Bytes before = ReadFileBytes(dex);
    const DivertedMessages captured;
    // The fixture supplies a template for RUNWAY only, so the database named by this DEX is given
    // one here.
    if (test.databaseName == "AIRPORT.DBD")
      fixture.Box().Write("sim/DATABASE/AIRPORT.DBT", "1\nakey,4,8,C,\n");
    HeardChanges heard;
    MatchOnDisk(dex, heard);
    EXPECT_EQ(captured.Text(), test.expected);
    EXPECT_EQ(ReadFileBytes(dex), before);
  }
}

TEST(RunwayKeyMatchingTest, RefusesToRewriteADexOfAnotherRecordSize) {
  const RunwayFixture fixture({{"K1", "KJFK", "04L"}});
  // These records are 24 bytes long against the template's 21.
  const std::string dex =
      fixture.WriteDex({{"X1", "KJFK", "04L"}}, "RUNWAY.DBD", RunwayFixture::kRecordSize + 3);
  const Bytes before = ReadFileBytes(dex);
  const DivertedMessages captured;
  HeardChanges heard;
  // The refusal comes late: the replacement has been printed and the listener told by then, but
  // the file has not been written, as the last check shows.
  EXPECT_EQ(RaisedCode([&] { MatchOnDisk(dex, heard); }), 0x20005u);
  EXPECT_NE(captured.Text().find(ReplacingLine("X1", {"K1", "KJFK", "04L"})), std::string::npos);
  // Told before the refusal: a preview reports the keys the run would have changed.
  ASSERT_TRUE(heard.runwayKeys.has_value());
  ASSERT_EQ(heard.runwayKeys->size(), 1u);
  EXPECT_EQ(heard.runwayKeys->front().oldKey, "X1");
  EXPECT_EQ(heard.runwayKeys->front().newKey, "K1");
  EXPECT_EQ(ReadFileBytes(dex), before);
}

}  // namespace
