/*
 * Checks the order in which FindSimulatorDirectory tries its sources: the directory passed in, the
 * explicit one, the stored ones and finally the user's choice. A scripted platform answers the
 * questions and records whether the user was asked and what was to be stored, while the folders on
 * disk are real. A single table drives the test: a row fills the script, and then the result, the
 * process-wide directory and the recordings are compared with it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PodLib/SimulatorDirectory.h"
#include "platform/AbsolutePath.h"
#include "platform/Platform.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Answers the simulator-directory questions from a script and records what it is told; the
// directories are real, so that what is checked on disk is checked for real.
class ScriptedDirectories : public FaultyPlatform {
 public:
  // An empty string means that there is no explicit directory, or that the user cancelled the
  // question.
  std::string explicitDirectory, chosenDirectory;
  std::vector<platform::SimulatorDirectorySetting> storedDirectories;
  platform::Status storeStatus = platform::kOk;
  // Filled before storeStatus is returned, so a directory whose storing is refused appears here
  // too.
  std::vector<std::string> stored;
  bool asked = false;

  platform::SimulatorDirectorySetting ExplicitSimulatorDirectory() override {
    // The second member is the label that must come back as FoundDirectory::source.
    return {explicitDirectory, "the explicit place"};
  }
  std::vector<platform::SimulatorDirectorySetting> StoredSimulatorDirectories() override {
    return storedDirectories;
  }
  std::string AskForSimulatorDirectory() override {
    asked = true;
    return chosenDirectory;
  }
  platform::Status StoreSimulatorDirectory(const std::string& directory) override {
    stored.push_back(directory);
    return storeStatus;
  }
  std::string SimulatorDirectoryStore() override { return "the store"; }
};

TEST(FindSimulatorDirectoryTest, TakesTheGivenTheExplicitTheFirstSoundStoredOrTheChosenDirectory) {
  const TempDir box;
  // The program's name is in lower case here and in upper case in the next folder; both must be
  // recognised, even where file names are case-sensitive.
  box.Write("Sim/vantra2.exe", "MZ");
  box.Write("Other/VANTRA2.EXE", "MZ");
  box.Write("Empty/README.TXT", "no program here");
  std::filesystem::create_directories(box.Path() / "Decoy" / "VANTRA2.EXE");  // a folder, not the program
  const std::string sim = box / "Sim", other = box / "Other", empty = box / "Empty", decoy = box / "Decoy";
  // The simulator's folder named relative to the current directory, right only from here; on
  // Windows, where the two may lie on different drives, relative to the current drive.
  std::string relative = std::filesystem::relative(sim, std::filesystem::current_path()).string();
  // The relative path is empty when no relative path exists, as between two drives. Cutting
  // "C:\Temp\Sim" down to "\Temp\Sim" then drops the drive, and without it Windows does not count
  // the path as absolute.
  if (relative.empty()) relative = sim.substr(sim.find_first_of("\\/"));
  ASSERT_FALSE(platform::IsAbsolutePath(relative)) << relative;
  using Stored = std::vector<platform::SimulatorDirectorySetting>;
  // In given, null and "" both mean that no directory was passed. The rows about precedence put a
  // different directory into a source of lower rank, so that a wrong order changes the result.
  const struct {
    const char* what;
    const char* given;
    std::string explicitDirectory;
    Stored storedDirectories;
    std::string chosenDirectory;
    platform::Status storeStatus;
    std::string expected;  // "": error 3
    FoundDirectory found;
    bool expectStored;
  } kCases[] = {
      {"given wins, unchecked",
       empty.c_str(),
       sim,
       {{other, "registry"}},
       sim,
       0,
       empty,
       {DirectoryOrigin::kGiven, ""},
       false},
      {"empty given counts as none; explicit is unchecked",
       "",
       empty,
       {{other, "registry"}},
       sim,
       0,
       empty,
       {DirectoryOrigin::kExplicit, "the explicit place"},
       false},
      {"explicit before stored",
       nullptr,
       sim,
       {{other, "registry"}},
       other,
       0,
       sim,
       {DirectoryOrigin::kExplicit, "the explicit place"},
       false},
      {"stored before asking",
       nullptr,
       "",
       {{other, "32-bit"}, {sim, "64-bit"}},
       sim,
       0,
       other,
       {DirectoryOrigin::kStored, "32-bit"},
       false},
      {"quotes around a stored value are dropped",
       nullptr,
       "",
       {{"\"" + sim + "\"", "32-bit"}},
       other,
       0,
       sim,
       {DirectoryOrigin::kStored, "32-bit"},
       false},
      {"a stored folder without the program is passed over",
       nullptr,
       "",
       {{empty, "32-bit"}, {decoy, "64-bit"}, {other, "file"}},
       sim,
       0,
       other,
       {DirectoryOrigin::kStored, "file"},
       false},
      {"a relative stored value counts as missing",
       nullptr,
       "",
       {{relative, "file"}},
       other,
       0,
       other,
       {DirectoryOrigin::kChosen, "the store"},
       true},
      {"a stale stored value makes the user choose",
       nullptr,
       "",
       {{empty, "32-bit"}},
       sim,
       0,
       sim,
       {DirectoryOrigin::kChosen, "the store"},
       true},
      {"the choice is made absolute before it is stored",
       nullptr,
       "",
       {},
       relative,
       0,
       platform::AbsolutePath(relative),
       {DirectoryOrigin::kChosen, "the store"},
       true},
      {"a choice that cannot be stored is not taken",
       nullptr,
       "",
       {},
       sim,
       platform::kErrorAccessDenied,
       "",
       {},
       true},
      {"cancelled", nullptr, "", {{empty, "32-bit"}}, "", 0, "", {}, false},
  };
  for (const auto& scenario : kCases) {
    SCOPED_TRACE(scenario.what);
    // Leaves a known earlier directory behind, so that the failing rows can show it being cleared.
    // A given directory is taken unchecked, so this one need not exist.
    FindSimulatorDirectory("/previous", platform::Default());
    ScriptedDirectories os;
    os.explicitDirectory = scenario.explicitDirectory;
    os.storedDirectories = scenario.storedDirectories;
    os.chosenDirectory = scenario.chosenDirectory;
    os.storeStatus = scenario.storeStatus;
    if (!scenario.expected.empty()) {
      const FoundDirectory found = FindSimulatorDirectory(scenario.given, os);
      EXPECT_EQ(GetSimulatorDirectory(), os.CanonicalSimulatorDirectory(scenario.expected));
      EXPECT_EQ(found.origin, scenario.found.origin);
      EXPECT_EQ(found.source, scenario.found.source);
    } else {
      // A failing row makes the call twice, here and for the message, so a refused choice is
      // recorded twice in os.stored.
      EXPECT_EQ(RaisedCode([&] { FindSimulatorDirectory(scenario.given, os); }),
                platform::kErrorPathNotFound);
      EXPECT_EQ(RaisedMessage([&] { FindSimulatorDirectory(scenario.given, os); }),
                "Cannot find Vantra2 directory");
      EXPECT_EQ(GetSimulatorDirectory(), "");
    }
    // The user is the last resort, so a search that fails has asked as well, whether the user
    // cancelled or the choice could not be stored.
    EXPECT_EQ(os.asked, scenario.found.origin == DirectoryOrigin::kChosen || scenario.expected.empty());
    // Cancelling must not store anything, while a refused store still counts as an attempt.
    EXPECT_EQ(os.stored.empty(), !scenario.expectStored);
    if (scenario.expectStored) {
      // The choice may have been relative; what reaches the store must be absolute, or it would
      // depend on the current directory of a later run.
      EXPECT_EQ(os.stored.front(), platform::AbsolutePath(scenario.chosenDirectory));
    }
  }
}

}  // namespace
