#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/posix/PathResolver.h"
#include "tests/support/TempDir.h"

namespace {

// Makes `directory` the current directory while it lives.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedCurrentDirectory() { std::filesystem::current_path(saved_); }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// Database holds three case variants of one name, so every rule of choice shows.
void MakeTree(const TempDir& dir) {
  dir.Write("Database/Ab", "");
  dir.Write("Database/aB", "");
  dir.Write("Database/ab", "");
  dir.Write("Database/Airport.dbd", "");
  dir.Write("Database/Sub/Deep.txt", "");
}

struct Case {
  const char* given;
  const char* resolved;
};

constexpr Case kCases[] = {
    {"Database/Airport.dbd", "Database/Airport.dbd"},   // exists as given
    {"DATABASE\\AIRPORT.DBD", "Database/Airport.dbd"},  // backslashes, every component by case
    {"database\\ab", "Database/ab"},                    // an exact match wins over its variants
    {"DATABASE\\aB", "Database/aB"},
    {"DATABASE\\AB", "Database/Ab"},                       // no exact match: the lexically first
    {"DATABASE\\New.Dbi", "Database/New.Dbi"},             // a new name keeps the case given
    {"NoFolder\\DATABASE\\X", "NoFolder/DATABASE/X"},      // below a missing folder nothing is looked up
    {"DATABASE\\", "Database/"},                           // a trailing separator stays
    {"DATABASE\\\\AIRPORT.DBD", "Database/Airport.dbd"},   // empty components fall away
    {"Database\\AIRPORT.DBD", "Database/Airport.dbd"},     // folders as given, then a name by case
    {"DATABASE\\Sub\\DEEP.TXT", "Database/Sub/Deep.txt"},  // by case, exactly, by case again
    {"Database\\Sub\\New", "Database/Sub/New"},            // every folder as given, a new name
};

TEST(PathResolverTest, ResolvesAbsolutePathsComponentByComponent) {
  const TempDir dir;
  MakeTree(dir);
  const platform::PathResolver resolver;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(resolver.Resolve(dir.Path().string() + "\\" + c.given), dir.Path().string() + "/" + c.resolved);
  }
}

TEST(PathResolverTest, ResolvesRelativePathsAgainstTheCurrentDirectory) {
  const TempDir dir;
  MakeTree(dir);
  const ScopedCurrentDirectory inside(dir.Path());
  const platform::PathResolver resolver;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(resolver.Resolve(c.given), c.resolved);
  }
  EXPECT_EQ(resolver.Resolve(".\\DATABASE\\AIRPORT.DBD"), "./Database/Airport.dbd");
}

TEST(PathResolverTest, ParentOf) {
  const Case cases[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"a/b", "a"}, {"a", "."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(platform::PathResolver::ParentOf(c.given), c.resolved);
  }
}

}  // namespace
