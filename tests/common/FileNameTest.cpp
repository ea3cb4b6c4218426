/*
 * Checks how a path is cut down to its last component, and that component to its stem.
 */
#include "common/FileName.h"

#include <gtest/gtest.h>

namespace {

// Either separator may come last. The stem ends at the first dot, so "comm.dbd.csv" gives "comm"
// and ".hidden" gives nothing.
TEST(FileNameTest, BaseNameAndStem) {
  const struct {
    const char* path;
    const char* baseName;
    const char* stem;  // of the base name
  } cases[] = {
      {"DATABASE\\AIRPORT.DBD", "AIRPORT.DBD", "AIRPORT"},
      {"/home/alice/Vantra2/DATABASE\\comm.dbd.csv", "comm.dbd.csv", "comm"},
      {"C:\\Updates/x/WAYPOINT.DEX", "WAYPOINT.DEX", "WAYPOINT"},
      {"AIRPORT", "AIRPORT", "AIRPORT"},
      {"DATABASE\\", "", ""},
      {"dir.d/FILE", "FILE", "FILE"},
      {".hidden", ".hidden", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BaseName(c.path), c.baseName);
    EXPECT_EQ(Stem(BaseName(c.path)), c.stem);
  }
}

}  // namespace
