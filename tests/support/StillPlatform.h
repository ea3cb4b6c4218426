#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FaultyPlatform.h"

// The time that StillPlatform's clock and files stand at.
inline constexpr std::int32_t kFixedTime = 1'700'000'000;

// Whether the file system keeps second names of a file.
enum class HardLinks { kKept, kNone };

// A FaultyPlatform whose clock stands still and whose files all carry the same time stamp,
// so that two runs over the same files write the same bytes. It names the simulator directory
// itself, on every platform, so no run reads or stores the user's setting.
class StillPlatform final : public FaultyPlatform {
 public:
  explicit StillPlatform(std::string simulatorDirectory, HardLinks hardLinks = HardLinks::kKept)
      : simulatorDirectory_(std::move(simulatorDirectory)), hardLinks_(hardLinks) {}
  platform::SimulatorDirectorySetting ExplicitSimulatorDirectory() override { return {simulatorDirectory_, "the test"}; }
  std::vector<platform::SimulatorDirectorySetting> StoredSimulatorDirectories() override { return {}; }
  std::string AskForSimulatorDirectory() override { return {}; }
  std::int64_t NowUtc() override { return kFixedTime; }
  platform::Status MapReadOnly(const std::string& path, platform::FileView& view) override {
    const platform::Status status = FaultyPlatform::MapReadOnly(path, view);
    if (status == platform::kOk) view.lastWriteTime = kFixedTime;
    return status;
  }
  platform::Status MakeHardLink(const std::string& existing, const std::string& link) override {
    if (hardLinks_ == HardLinks::kNone) return platform::kErrorNotSupported;
    return FaultyPlatform::MakeHardLink(existing, link);
  }

 private:
  std::string simulatorDirectory_;
  HardLinks hardLinks_;
};
