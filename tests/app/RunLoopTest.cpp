// The run as a whole, in-process, for what needs no installation: when the usage text is due,
// and when the run waits for a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RunLoop.h"
#include "tests/support/FaultyPlatform.h"

namespace {

// Counts the pauses instead of waiting for a key.
class PauseCounter final : public FaultyPlatform {
 public:
  void WaitForKeyPress(std::string_view) override { ++pauses; }
  int pauses = 0;
};

TEST(RunLoopTest, TheUsageTextPausesWhenAskedTo) {
  const struct {
    std::vector<std::string> arguments;
    int pauses;
  } cases[] = {
      {{}, 0},
      {{"/?"}, 0},
      {{"-PX"}, 1},  // a shortcut to the tool without a file: the window stays to be read
      {{"-P"}, 1},
      {{"-P", "/?"}, 1},
      {{"-K", "-Q", "-P"}, 0},  // parsing stops at the unknown switch, before -P
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    PauseCounter os;
    EXPECT_EQ(RunProgram(c.arguments, os), 1);
    EXPECT_EQ(os.pauses, c.pauses);
  }
}

}  // namespace
