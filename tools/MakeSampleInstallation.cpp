// make-sample-installation: writes a sample Vantra II directory and sample DEX files.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/FailedAllocation.h"
#include "common/LocatedException.h"
#include "platform/ExitStatus.h"
#include "tools/SampleInstallation.h"

namespace {

// The status for arguments that make no request; failures while writing get theirs from
// ExitStatusForError.
constexpr int kUsageStatus = 1;

// Goes to stderr, so stdout carries nothing but the summary of a successful run.
void PrintUsage() {
  std::fputs(
      "Usage: make-sample-installation <directory> [options]\n"
      "Writes a Vantra II directory for trying Kalvoreth: VANTRA2.EXE (a stand-in), SYSTEM\\ with\n"
      "the eight database archives, and sample DEX files.\n"
      "\n"
      "  --dex-directory DIR   where the DEX files go (default: <directory>/DEX)\n"
      "  --airports N          records in a database; the default, and the least, is the\n"
      "  --comms N             hand-written sample of a few dozen. More adds generated records,\n"
      "  --ils N               and the database's DEX file then holds N/10 changes.\n"
      "  --navaids N\n"
      "  --runways N           also sizes RUNWAY_OLDKEYS.DEX (for -R) to N/8 records\n"
      "  --routes N\n"
      "  --obstructions N\n"
      "  --waypoints N\n"
      "  --world               a world-sized set: 20000 airports, 40000 comms, 8000 ils,\n"
      "                        11000 navaids, 40000 runways, 60000 routes, 50000 obstructions,\n"
      "                        300000 waypoints (options after it override a count)\n"
      "  --world-times N       N times the world-sized set, each count at most 2000000\n",
      stderr);
}

// Ties an option to the SampleOptions member it sets. The pointer to member lets one loop in
// ParseArguments serve all counts, so a new count needs only a line in the table below and one in
// the usage text.
struct CountOption {
  std::string_view name;
  int SampleOptions::*count;
};

constexpr CountOption kCountOptions[] = {
    {"--airports", &SampleOptions::airports},
    {"--comms", &SampleOptions::comms},
    {"--ils", &SampleOptions::ils},
    {"--navaids", &SampleOptions::navaids},
    {"--runways", &SampleOptions::runways},
    {"--routes", &SampleOptions::routes},
    {"--obstructions", &SampleOptions::obstructions},
    {"--waypoints", &SampleOptions::waypoints},
};

// Sets all eight counts, whatever they were before. That is why a count option takes effect only
// after --world or --world-times.
void SetWorldSize(SampleOptions& options, int times) {
  const auto scaled = [times](int count) {
    // Multiplies in long long, as 300,000 times a large factor does not fit an int, and then cuts
    // to the limit. With a factor of 10, airports become 200,000 while waypoints stop at 2,000,000
    // and not at 3,000,000.
    return static_cast<int>(std::min<long long>(static_cast<long long>(count) * times, kMaxSampleRecords));
  };
  options.airports = scaled(20'000);
  options.comms = scaled(40'000);
  options.ils = scaled(8'000);
  options.navaids = scaled(11'000);
  options.runways = scaled(40'000);
  options.routes = scaled(60'000);
  options.obstructions = scaled(50'000);
  options.waypoints = scaled(300'000);
}

// The whole text must be the number: "12x" leaves `end` short of the text's end, and an empty text
// or one too large for an int sets `error`. `count` may already be overwritten when this returns
// false, as with "-5", so callers must give up then.
bool ParseCount(std::string_view text, int& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size() && count >= 0 && count <= kMaxSampleRecords;
}

// Returns false, after saying why, when the arguments do not make a request.
bool ParseArguments(const std::vector<std::string_view>& arguments, std::filesystem::path& directory,
                    SampleOptions& options) {
  // Arguments take effect from left to right and later ones win: "--world --airports 100" leaves
  // 100 airports, the other order 20,000.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Comes before the check for a value because this option takes none.
    if (argument == "--world") {
      SetWorldSize(options, 1);
      continue;
    }
    if (!argument.starts_with("--")) {
      // An empty path stands for "none given yet", here and at the end.
      if (!directory.empty()) {
        // A string_view need not end in a zero byte, so its length is passed along with %.*s.
        std::fprintf(stderr, "More than one directory given: %.*s\n", static_cast<int>(argument.size()),
                     argument.data());
        return false;
      }
      directory = std::filesystem::path(argument);
      continue;
    }
    if (i + 1 == arguments.size()) {
      std::fprintf(stderr, "%.*s needs a value\n", static_cast<int>(argument.size()), argument.data());
      return false;
    }
    // Steps over the value, so the loop does not read it again as an argument of its own.
    const std::string_view value = arguments[++i];
    if (argument == "--dex-directory") {
      options.dexDirectory = std::filesystem::path(value);
      continue;
    }
    if (argument == "--world-times") {
      int times = 0;
      // ParseCount accepts 0, which as a factor would set every count to zero, so it is turned
      // down here.
      if (!ParseCount(value, times) || times == 0) {
        std::fprintf(stderr, "--world-times takes a factor from 1 to %d\n", kMaxSampleRecords);
        return false;
      }
      SetWorldSize(options, times);
      continue;
    }
    bool known = false;
    for (const CountOption& option : kCountOptions) {
      if (argument != option.name) continue;
      known = true;
      // `options.*option.count` is the member that the table entry points to, so the number is
      // written straight into the options.
      if (!ParseCount(value, options.*option.count)) {
        std::fprintf(stderr, "%.*s takes a count from 0 to %d\n", static_cast<int>(argument.size()),
                     argument.data(), kMaxSampleRecords);
        return false;
      }
    }
    if (!known) {
      std::fprintf(stderr, "Unknown option %.*s\n", static_cast<int>(argument.size()), argument.data());
      return false;
    }
  }
  if (directory.empty()) std::fputs("No directory given\n", stderr);
  return !directory.empty();
}

void PrintSummary(const SampleInstallation& installation, double seconds) {
  std::printf("Made %s in %.2f s\n", installation.Directory().string().c_str(), seconds);
  for (const SampleArchive& archive : installation.Archives()) {
    std::printf("  SYSTEM/%-13s %8d records of %3d bytes\n", archive.path.filename().string().c_str(),
                archive.recordCount, archive.recordSize);
  }
  std::printf("DEX files in %s:\n", installation.DexDirectory().string().c_str());
  for (const SampleDex& dex : installation.DexFiles()) {
    // The two %s after "bytes" print nothing without switches, and ", for -R" with that one.
    std::printf("  %-20s %6d records of %3d bytes%s%s: %zu added, %zu replaced", dex.fileName.c_str(),
                dex.recordCount, dex.recordSize, dex.switches.empty() ? "" : ", for ", dex.switches.c_str(),
                dex.addedKeys.size(), dex.replacedKeys.size());
    // These records are part of the replaced ones just printed, not further changes.
    if (dex.runwayKeyChanges > 0) std::printf(" (%d under old keys)", dex.runwayKeyChanges);
    std::printf(", %zu deleted", dex.deletedKeys.size());
    if (!dex.absentKeys.empty()) std::printf(", %zu already absent", dex.absentKeys.size());
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program's name, and allows for an empty argv, where argc is 0. The views point into
  // argv, which lasts as long as the program.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::filesystem::path directory;
  SampleOptions options;
  if (!ParseArguments(arguments, directory, options)) {
    PrintUsage();
    return kUsageStatus;
  }
  try {
    // The steady clock never goes back, so a change of the system time cannot spoil the duration.
    // Only Make is timed, not the printing.
    const auto start = std::chrono::steady_clock::now();
    const SampleInstallation installation =
        RaisingFailedAllocations([&] { return SampleInstallation::Make(directory, options); });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    PrintSummary(installation, elapsed.count());
  } catch (const LocatedException& error) {
    std::fprintf(stderr, "%s\n", error.Describe().c_str());
    return platform::ExitStatusForError(error.Code());
  }
  return 0;
}
