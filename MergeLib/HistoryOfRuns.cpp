#include "MergeLib/HistoryOfRuns.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "MergeLib/ArchiveSwap.h"
#include "MergeLib/ToolState.h"
#include "PodLib/MappedFile.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/FormatText.h"
#include "common/Raise.h"

namespace {

constexpr std::string_view kHistory = "HISTORY";
constexpr std::string_view kRecordName = "RECORD.TXT";
// Appended to the name of a run's folder that is being removed, so that it is no run's name.
constexpr std::string_view kRemovedSuffix = ".OLD";
// More digits than six only after a million runs; nine still fit 32 bits.
constexpr std::size_t kMostDigits = 9;

std::string HistoryFolder() { return ToolStatePath(kHistory); }

std::string RunFolder(std::uint32_t number) {
  return ToolStatePath(FormatText("%.*s\\%06u", static_cast<int>(kHistory.size()), kHistory.data(), number));
}

// Returns the number that a run's folder name stands for; nullopt for any other name.
std::optional<std::uint32_t> RunNumberOf(std::string_view name) {
  if (name.empty() || name.size() > kMostDigits) return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint32_t number = 0;
  std::from_chars(name.data(), name.data() + name.size(), number);
  return number;
}

}  // namespace

HistoryOfRuns::HistoryOfRuns(platform::Platform& os) : os_(os) {}

std::vector<std::string> HistoryOfRuns::Entries(const std::string& folder) {
  std::vector<std::string> names;
  const platform::Status status = os_.ListDirectory(folder, names);
  if (status == platform::kErrorPathNotFound) return {};
  if (status != platform::kOk) RAISE(status, "Unable to open %s", folder.c_str());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint32_t> HistoryOfRuns::Runs() {
  std::vector<std::uint32_t> numbers;
  for (const std::string& name : Entries(HistoryFolder())) {
    const std::optional<std::uint32_t> number = RunNumberOf(name);
    if (number && os_.IsDirectory(RunFolder(*number))) numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::optional<RunRecord> HistoryOfRuns::Record(std::uint32_t number) {
  const std::string path = RunFolder(number) + "\\" + std::string(kRecordName);
  platform::FileInfo info;
  const platform::Status status = os_.QueryFile(path, info);
  if (status == platform::kErrorFileNotFound || status == platform::kErrorPathNotFound) return std::nullopt;
  if (status != platform::kOk) RAISE(status, "Unable to open %s", path.c_str());
  // An empty record is what a power cut can leave of one written while its run went on.
  if (info.size == 0) return std::nullopt;
  MappedFile file(os_);
  file.Open(path);
  const std::span<const std::byte> bytes = file.Bytes();
  return RunRecord::FromText({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<const KnownDatabase*> HistoryOfRuns::KeptArchives(std::uint32_t number) {
  std::vector<std::string> names = Entries(RunFolder(number));
  for (std::string& name : names) name = os_.ToUpper(name);
  std::vector<const KnownDatabase*> kept;
  for (const KnownDatabase& database : KnownDatabases()) {
    if (std::find(names.begin(), names.end(), std::string(database.stem) + ".POD") != names.end())
      kept.push_back(&database);
  }
  return kept;
}

std::string HistoryOfRuns::KeptArchivePath(std::uint32_t number, const KnownDatabase& database) {
  return RunFolder(number) + "\\" + database.stem + ".POD";
}

std::uint64_t HistoryOfRuns::BytesHeld() {
  std::uint64_t bytes = 0;
  const std::string history = HistoryFolder();
  for (const std::string& name : Entries(history)) {
    const std::string entry = history + "\\" + name;
    std::vector<std::string> files = {entry};
    if (os_.IsDirectory(entry)) {
      files.clear();
      for (const std::string& inside : Entries(entry)) files.push_back(entry + "\\" + inside);
    }
    for (const std::string& file : files) {
      platform::FileInfo info;
      if (const platform::Status status = os_.QueryFile(file, info); status != platform::kOk)
        RAISE(status, "Unable to open %s", file.c_str());
      if (info.linkCount == 1) bytes += info.size;
    }
  }
  return bytes;
}

std::uint32_t HistoryOfRuns::BeginRun() {
  if (const platform::Status status = MakeToolStateFolder(os_); status != platform::kOk)
    RAISE(status, "Unable to create %s", ToolStatePath("").c_str());
  const std::vector<std::uint32_t> runs = Runs();
  const std::uint32_t number = runs.empty() ? 1 : runs.back() + 1;
  for (const std::string& folder : {HistoryFolder(), RunFolder(number)}) {
    if (os_.IsDirectory(folder)) continue;
    platform::Status status = os_.MakeDirectory(folder);
    // So that the folder's name survives a power cut, as the files put in it will.
    if (status == platform::kOk) status = os_.FlushDirectoryOf(folder);
    if (status != platform::kOk) RAISE(status, "Unable to create %s", folder.c_str());
  }
  return number;
}

void HistoryOfRuns::WriteRecord(std::uint32_t number, const RunRecord& record, Durability durability) {
  const std::string path = RunFolder(number) + "\\" + std::string(kRecordName);
  const std::string text = record.ToText();
  OutputFile file(os_);
  if (const platform::Status status = file.Create(path); status != platform::kOk)
    RAISE(status, "Unable to open file %s", path.c_str());
  file.Write(std::as_bytes(std::span(text)));
  file.Commit(durability);
}

void HistoryOfRuns::KeepArchive(std::uint32_t number, const KnownDatabase& database) {
  BackUpArchive(GetSimulatorDirectory() + database.ArchivePath(), KeptArchivePath(number, database), os_);
}

void HistoryOfRuns::PutBackArchive(std::uint32_t number, const KnownDatabase& database) {
  const std::string scratch = GetSimulatorDirectory() + database.NewArchivePath();
  BackUpArchive(KeptArchivePath(number, database), scratch, os_);
  SwapIntoPlace(scratch, GetSimulatorDirectory() + database.ArchivePath(), os_);
}

void HistoryOfRuns::RemoveRun(std::uint32_t number) { RemoveFolder(RunFolder(number)); }

void HistoryOfRuns::RemoveFolder(const std::string& folder) {
  const auto remove = [&](const std::string& path, platform::Status status) {
    if (status != platform::kOk) RAISE(status, "Error deleting %s", path.c_str());
  };
  if (!os_.IsDirectory(folder)) {
    if (os_.Exists(folder)) remove(folder, os_.RemoveFile(folder));
    return;
  }
  std::vector<std::string> names = Entries(folder);
  // The archives go first: while the record stands, what is left is the run it describes.
  std::stable_partition(names.begin(), names.end(), [&](const std::string& name) {
    const std::string upper = os_.ToUpper(name);
    return upper.ends_with(".POD") && FindKnownDatabase(upper.substr(0, upper.size() - 4)) != nullptr;
  });
  for (const std::string& name : names) {
    const std::string path = folder + "\\" + name;
    remove(path, os_.RemoveFile(path));
  }
  // The last change: nothing may follow it, or an undo stopped after it would leave its run
  // gone and the next undo would take back one more. A power cut that loses the removals costs
  // nothing either: the next undo puts back, once more, archives that are in place already.
  remove(folder, os_.RemoveEmptyDirectory(folder));
}

void HistoryOfRuns::KeepNewest(std::size_t keep) {
  const std::string history = HistoryFolder();
  std::vector<std::uint32_t> runs;
  for (const std::string& name : Entries(history)) {
    const std::optional<std::uint32_t> number = RunNumberOf(name);
    if (number && os_.IsDirectory(RunFolder(*number))) {
      runs.push_back(*number);
    } else {
      RemoveFolder(history + "\\" + name);
    }
  }
  std::sort(runs.begin(), runs.end());
  for (std::size_t i = 0; i + keep < runs.size(); ++i) {
    const std::string folder = RunFolder(runs[i]);
    const std::string removed = folder + std::string(kRemovedSuffix);
    platform::Status status = os_.MoveNoReplace(folder, removed);
    if (status == platform::kOk) status = os_.FlushDirectoryOf(removed);
    if (status != platform::kOk) RAISE(status, "Error moving %s to %s", folder.c_str(), removed.c_str());
    RemoveFolder(removed);
  }
}
