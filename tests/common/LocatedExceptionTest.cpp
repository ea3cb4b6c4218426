/*
 * Checks the report text that an exception builds from its parts, and the file, line, code and
 * formatted message that RAISE records.
 */
#include <gtest/gtest.h>

#include "common/LocatedException.h"
#include "common/Raise.h"

namespace {

TEST(LocatedExceptionTest, ReportShowsTheCodeInLowerCaseHexWithoutLeadingZeros) {
  struct Case {
    std::uint32_t code;
    const char* message;
    const char* expected;
  };
  const Case cases[] = {
      {2, "Unable to open x", "An error has occurred:\nUnable to open x\nError code 0x2 in A/B.cpp, line 7"},
      {0x2000a, "m", "An error has occurred:\nm\nError code 0x2000a in A/B.cpp, line 7"},
      // A message ending in a line feed leaves an empty line before the code.
      {0x10002, "Invalid signature (not a POD?)\n",
       "An error has occurred:\nInvalid signature (not a POD?)\n\nError code 0x10002 in A/B.cpp, line 7"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(LocatedException("A/B.cpp", 7, test.code, test.message).Describe(), test.expected);
  }
}

TEST(LocatedExceptionTest, RaiseNamesThisFileRelativeToTheRepository) {
  try {
    // The line check below counts back from itself to this statement with __LINE__ - 3, so adding
    // or removing a line between the two breaks it. The message is formatted like printf, with
    // "file" put in for %s.
    RAISE(errors::kInvalidFile, "Invalid %s", "file");
  } catch (const LocatedException& error) {
    EXPECT_EQ(error.File(), "tests/common/LocatedExceptionTest.cpp");
    EXPECT_EQ(error.Line(), __LINE__ - 3);
    EXPECT_EQ(error.Code(), 0x2000bu);
    EXPECT_EQ(error.Message(), "Invalid file");
    return;
  }
  // Reached only when RAISE did not throw, since the handler returns.
  ADD_FAILURE() << "nothing raised";
}

}  // namespace
