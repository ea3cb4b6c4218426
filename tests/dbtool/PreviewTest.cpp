// kalvoreth-db preview through the binaries: its counts and errors against what a real run of
// kalvoreth then prints, on fresh sample installations, and that it changes no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/dbtool/SampleSimulator.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

// What one DEX file of a run did or would do.
struct FileOutcome {
  int add = 0;
  int replace = 0;
  int remove = 0;
  int alreadyDeleted = 0;
  int runwayKeys = 0;
  bool resized = false;
  std::uint32_t errorCode = 0;  // 0 when the file went through

  bool operator==(const FileOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileOutcome& outcome) {
  return out << "{add " << outcome.add << ", replace " << outcome.replace << ", delete " << outcome.remove
             << ", already deleted " << outcome.alreadyDeleted << ", runway keys " << outcome.runwayKeys
             << ", resized " << outcome.resized << ", error 0x" << std::hex << outcome.errorCode << std::dec
             << "}";
}

// Reads kalvoreth's progress lines: one outcome per DEX file it began, the last one holding the
// error that stopped the run, if any.
std::vector<FileOutcome> MergeOutcomes(const std::string& output) {
  std::vector<FileOutcome> outcomes(1);
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    FileOutcome& current = outcomes.back();
    current.add += line.starts_with("Adding record ") ? 1 : 0;
    current.replace += line.starts_with("Replacing record ") ? 1 : 0;
    current.remove += line.starts_with("Deleting record ") ? 1 : 0;
    current.alreadyDeleted += line.starts_with("Record ") && line.ends_with(" already deleted.") ? 1 : 0;
    current.runwayKeys += line.starts_with("Replacing runway key ") ? 1 : 0;
    current.resized = current.resized || line.starts_with("Modified record size of ");
    if (line.starts_with("Error code 0x"))
      current.errorCode = static_cast<std::uint32_t>(std::stoul(line.substr(13), nullptr, 16));
    if (line == "Database merge successful!") outcomes.emplace_back();
  }
  if (outcomes.back() == FileOutcome{}) outcomes.pop_back();  // nothing began after the last file
  return outcomes;
}

// Returns the number after `"name": ` in `object`, or -1 when it is not there.
long long Member(const std::string& object, const std::string& name) {
  const std::size_t at = object.find("\"" + name + "\": ");
  if (at == std::string::npos) return -1;
  const std::size_t value = at + name.size() + 4;
  if (object.compare(value, 4, "null") == 0) return -1;
  return std::stoll(object.substr(value));
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Reads the outcome of every reached DEX file from preview's JSON, in order. The writer puts each
// file's object between lines "  {" and "  }", and its counts before its records.
std::vector<FileOutcome> PreviewOutcomes(const std::string& json) {
  std::vector<FileOutcome> outcomes;
  for (std::size_t begin = json.find("\n  {\n"); begin != std::string::npos;
       begin = json.find("\n  {\n", begin + 1)) {
    const std::string object = json.substr(begin, json.find("\n  }", begin) - begin);
    if (object.find("\"reached\": true") == std::string::npos) continue;
    const std::size_t records = object.find("\"records\": ");
    const std::string head = object.substr(0, records);
    const std::size_t error = object.rfind("\"error\": ");
    outcomes.push_back({static_cast<int>(Member(head, "add")), static_cast<int>(Member(head, "replace")),
                        static_cast<int>(Member(head, "delete")),
                        static_cast<int>(Member(head, "alreadyDeleted")), Occurrences(head, "\"oldKey\": "),
                        Member(head, "from") >= 0,
                        object.compare(error + 9, 4, "null") == 0
                            ? 0u
                            : static_cast<std::uint32_t>(Member(object.substr(error), "code"))});
  }
  return outcomes;
}



// A run: kalvoreth's switches and its DEX files, in order.
struct MergeRun {
  std::string switches;
  std::vector<std::string> dexFiles;
};

std::string Describe(const MergeRun& run) {
  std::string text = run.switches.empty() ? "(no switch)" : run.switches;
  for (const std::string& dex : run.dexFiles) text += " " + dex;
  return text;
}

// Previews `run`, checks that nothing changed, then runs kalvoreth and compares the outcomes.
void ExpectPreviewMatchesTheMerge(const MergeRun& run,
                                  const std::function<void(const SampleSimulator&)>& prepare = {}) {
  SCOPED_TRACE(Describe(run));
  const SampleSimulator installation;
  if (prepare) prepare(installation);
  std::vector<std::string> arguments;
  if (!run.switches.empty()) arguments.push_back(run.switches);
  for (const std::string& dex : run.dexFiles) arguments.push_back(installation.DexPath(dex));

  const std::map<std::string, Bytes> before = SimulatorFiles(installation.Root());
  std::vector<std::string> previewArguments = {"preview", "--json"};
  previewArguments.insert(previewArguments.end(), arguments.begin(), arguments.end());
  const ToolResult preview = installation.RunDbTool(previewArguments);
  EXPECT_TRUE(SimulatorFiles(installation.Root()) == before) << "preview changed a file";

  const ToolResult merge = installation.RunMerge(arguments);
  const std::vector<FileOutcome> expected = MergeOutcomes(merge.standardOutput);
  EXPECT_EQ(PreviewOutcomes(preview.standardOutput), expected)
      << preview.standardOutput << merge.standardOutput;
  const bool stops = !expected.empty() && expected.back().errorCode != 0;
  EXPECT_EQ(merge.exitStatus == 0, !stops) << merge.standardOutput;
  EXPECT_EQ(preview.exitStatus, stops ? 1 : 0) << preview.standardError;
}

TEST(PreviewTest, EverySampleDexFileWithEverySwitchPreviewsWhatTheMergeThenDoes) {
  const TempDir box;
  const SampleInstallation sample = SampleInstallation::Make(box.Path() / "sim");
  for (const SampleDex& dex : sample.DexFiles())
    for (const char* switches : {"", "-S", "-R", "-1"})
      ExpectPreviewMatchesTheMerge({switches, {dex.fileName}});
}

TEST(PreviewTest, LaterFilesSeeWhatEarlierOnesChanged) {
  const TempDir box;
  const SampleInstallation sample = SampleInstallation::Make(box.Path() / "sim");
  std::vector<std::string> all;
  for (const SampleDex& dex : sample.DexFiles()) all.push_back(dex.fileName);
  const MergeRun runs[] = {
      {"-1", all},
      // The second time, additions find their records and deletions find none.
      {"", {"AIRPORT.DEX", "AIRPORT.DEX"}},
      // Runway keys matched against the runways as RUNWAY.DEX left them.
      {"-R", {"RUNWAY.DEX", "RUNWAY_OLDKEYS.DEX", "RUNWAY_OLDKEYS.DEX"}},
      // The run stops at the second file; the third is not reached.
      {"", {"COMM.DEX", "AIRPORT_SHORT.DEX", "NAVAID.DEX"}},
  };
  for (const MergeRun& run : runs) ExpectPreviewMatchesTheMerge(run);
}

TEST(PreviewTest, ADatabaseStaysForALaterFileAfterFilesIntoOthers) {
  const MergeRun runs[] = {
      // The second AIRPORT.DEX finds the first one's additions, past two other databases.
      {"", {"AIRPORT.DEX", "COMM.DEX", "NAVAID.DEX", "AIRPORT.DEX"}},
      // Its header names comm.dbd, the database the merge reads as DATABASE\COMM.DBD.
      {"", {"COMM_LOWERCASE.DEX", "AIRPORT.DEX", "COMM_LOWERCASE.DEX"}},
  };
  for (const MergeRun& run : runs) ExpectPreviewMatchesTheMerge(run);
}

TEST(PreviewTest, BrokenDexFilesStopAtTheMergesError) {
  const struct {
    const char* what;
    void (*damage)(Bytes& dex);
  } damages[] = {
      {"unknown template", [](Bytes& dex) { std::memcpy(dex.data(), "NOSUCH.DBD\0", 11); }},
      {"header name with a path", [](Bytes& dex) { std::memcpy(dex.data(), "..\\AIRPORT.DBD\0", 15); }},
      {"one byte short", [](Bytes& dex) { dex.pop_back(); }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    ExpectPreviewMatchesTheMerge(
        {"", {"WAYPOINT.DEX", "BROKEN.DEX", "AIRPORT.DEX"}}, [&](const SampleSimulator& installation) {
          Bytes dex = ReadFileBytes(installation.DexPath("AIRPORT.DEX"));
          damage.damage(dex);
          std::ofstream(installation.DexPath("BROKEN.DEX"), std::ios::binary)
              .write(reinterpret_cast<const char*>(dex.data()), static_cast<std::streamsize>(dex.size()));
        });
  }
}

TEST(PreviewTest, TextNamesTheDatabaseCountsAndRecords) {
  const SampleSimulator installation;
  const SampleDex& dex = installation.Sample().Dex("AIRPORT.DEX");
  const ToolResult result =
      installation.RunDbTool({"preview", installation.DexPath("AIRPORT.DEX")});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  std::ostringstream summary;
  summary << installation.DexPath("AIRPORT.DEX") << " into DATABASE\\AIRPORT.DBD: " << dex.addedKeys.size()
          << " to add, " << dex.replacedKeys.size() << " to replace, " << dex.deletedKeys.size()
          << " to delete, " << dex.absentKeys.size() << " already deleted\n";
  EXPECT_TRUE(result.standardOutput.starts_with(summary.str())) << result.standardOutput;
  for (const std::string& key : dex.addedKeys)
    EXPECT_NE(result.standardOutput.find("\n  add " + key + "\n"), std::string::npos) << key;
  for (const std::string& key : dex.deletedKeys)
    EXPECT_NE(result.standardOutput.find("\n  delete " + key + "\n"), std::string::npos) << key;
  EXPECT_TRUE(result.standardOutput.ends_with("The run would merge 1 DEX file.\n")) << result.standardOutput;
}

}  // namespace
