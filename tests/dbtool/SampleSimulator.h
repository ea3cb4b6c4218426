#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/PodWriter.h"
#include "tests/support/ArchiveFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

// A fresh sample installation in a temporary directory, runs of kalvoreth and kalvoreth-db on
// it, and archives rewritten with changed files for damage tests.
class SampleSimulator {
 public:
  explicit SampleSimulator(const SampleOptions& options = {})
      : sample_(SampleInstallation::Make(box_.Path() / "sim", options)) {}

  const TempDir& Box() const { return box_; }
  std::filesystem::path Root() const { return box_.Path() / "sim"; }
  std::filesystem::path Archive(const std::string& stem) const { return Root() / "SYSTEM" / (stem + ".POD"); }
  const SampleInstallation& Sample() const { return sample_; }
  // Returns the path of the sample DEX file `fileName` (or of a file of that name beside them).
  std::string DexPath(std::string_view fileName) const { return (Root() / "DEX" / std::string(fileName)).string(); }
  // Returns the path of a file of the test's own, outside the installation.
  std::string Work(const std::string& name) const { return (box_.Path() / name).string(); }

  // Runs kalvoreth-db with `arguments`, in the temporary directory, finding this installation.
  ToolResult RunDbTool(std::vector<std::string> arguments) const {
    return Run(KALVORETH_DB_BINARY, std::move(arguments));
  }
  // Runs kalvoreth with `arguments`.
  ToolResult RunMerge(std::vector<std::string> arguments) const {
    return Run(KALVORETH_BINARY, std::move(arguments));
  }

  // Runs kalvoreth-db with each of `commandLines`, all wrong: each must end with status 64 and
  // its command's usage on standard error, and leave the installation's files as they were.
  void ExpectEachRefusedWithItsUsage(std::span<const std::vector<std::string>> commandLines) const {
    const std::map<std::string, Bytes> before = SimulatorFiles(Root());
    for (const std::vector<std::string>& arguments : commandLines) {
      SCOPED_TRACE(arguments.back());
      const ToolResult result = RunDbTool(arguments);
      EXPECT_EQ(result.exitStatus, 64);
      EXPECT_NE(result.standardError.find("usage: kalvoreth-db [--dir SIMDIR] " + arguments.front()),
                std::string::npos)
          << result.standardError;
    }
    EXPECT_EQ(SimulatorFiles(Root()), before);
  }

  // Writes the archive of `stem` anew holding `files` (by stored name), as the POD writer lays it out.
  void RewriteArchive(const std::string& stem, const std::map<std::string, Bytes>& files) const {
    PodWriter writer;
    writer.InitPod3("rewritten by a test", 1000, 1000, "test", "test");
    for (const auto& [name, bytes] : files) {
      FileImage image;
      image.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), name, 0);
      writer.AddFile(image);
    }
    writer.Write(Archive(stem).string());
  }

 private:
  ToolResult Run(const char* program, std::vector<std::string> arguments) const {
    ToolRun run;
    run.arguments = std::move(arguments);
    run.simulatorDirectory = Root().string();
    run.workingDirectory = box_.Path().string();
    run.environment["XDG_CONFIG_HOME"] = box_ / "config";
    return RunTool(program, run);
  }

  TempDir box_;
  SampleInstallation sample_;
};
