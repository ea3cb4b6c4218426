#include "tools/SampleInstallation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "DbLib/ZelDb.h"
#include "MergeLib/DiskWorkspace.h"
#include "MergeLib/IndexRebuild.h"
#include "MergeLib/KnownDatabases.h"
#include "PodLib/FileImage.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/PodList.h"
#include "PodLib/PodWriter.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/Raise.h"
#include "tools/SampleDatabases.h"
#include "tools/SampleRandom.h"

namespace {

using Bytes = std::vector<std::byte>;

// 2024-01-01 00:00:00: every header and archive entry carries this time, so that the same
// options make the same bytes.
constexpr std::int32_t kSampleTime = 1'704'067'200;

constexpr std::size_t kDbdHeaderSize = 56;
constexpr std::size_t kDbdNameSize = 12;
constexpr std::size_t kDexHeaderSize = 40;
constexpr std::size_t kDexNameSize = 32;

void StoreLe32(std::byte* target, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) target[i] = static_cast<std::byte>(value >> (8 * i));
}

void StoreName(std::byte* target, std::string_view name, std::size_t fieldSize) {
  assert(name.size() <= fieldSize);
  std::memcpy(target, name.data(), std::min(name.size(), fieldSize));
}

void MakeDirectories(platform::Platform& os, const std::filesystem::path& directory) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : directory) {
    partial /= part;
    const std::string name = partial.string();
    if (os.IsDirectory(name)) continue;
    if (const platform::Status status = os.MakeDirectory(name);
        status != platform::kOk && !os.IsDirectory(name))
      RAISE(status, "Unable to create %s", name.c_str());
  }
}

void WriteFile(platform::Platform& os, const std::filesystem::path& path, const Bytes& bytes) {
  const std::string name = path.string();
  // A sample made again over an old one replaces its files; a removal that fails leaves the
  // name taken, and the create below reports it.
  if (os.Exists(name)) static_cast<void>(os.RemoveFile(name));
  platform::WriteHandle file = platform::kNoFile;
  if (const platform::Status status = os.CreateForWriting(name, file); status != platform::kOk)
    RAISE(status, "Unable to open %s", name.c_str());
  const platform::Status written = os.WriteAll(file, bytes);
  const platform::Status closed = os.Close(file);
  if (written != platform::kOk) RAISE(written, "Unable to write to %s", name.c_str());
  if (closed != platform::kOk) RAISE(closed, "Unable to write to %s", name.c_str());
}

// Returns a seed made from `text`, so that each database and each DEX file draws its own
// numbers whatever the others draw.
std::uint64_t SeedFrom(std::string_view text) {
  std::uint64_t seed = 0x5EED;
  for (const char letter : text) seed = seed * 131 + static_cast<unsigned char>(letter);
  return seed;
}

Bytes ToBytes(std::string_view text) {
  Bytes bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// The records of one database as the installation holds them: the hand-written rows first,
// then generated ones. A record's source is its place in that list; the DBD file holds the
// records sorted by key.
class InstalledDatabase {
 public:
  InstalledDatabase(const SampleDatabase& database, int requestedCount)
      : database_(database),
        handWritten_(static_cast<int>(database.rows.size())),
        count_(std::max(requestedCount, handWritten_)),
        random_(SeedFrom(database.stem)) {
    assert(count_ <= kMaxSampleRecords);
    const std::size_t recordSize = static_cast<std::size_t>(database.table.RecordSize());
    Bytes records(static_cast<std::size_t>(count_) * recordSize);
    std::vector<std::string> keys(static_cast<std::size_t>(count_));
    for (int source = 0; source < count_; ++source) {
      const SampleRow row = Row(source);
      database.table.Encode(row, &records[static_cast<std::size_t>(source) * recordSize]);
      keys[static_cast<std::size_t>(source)] = database.table.Key(row);
    }
    std::vector<int> order(static_cast<std::size_t>(count_));
    std::iota(order.begin(), order.end(), 0);
    // Keys compare as unsigned bytes, as the tool sorts them.
    std::sort(order.begin(), order.end(), [&](int left, int right) {
      return keys[static_cast<std::size_t>(left)] < keys[static_cast<std::size_t>(right)];
    });

    dbd_.resize(kDbdHeaderSize + records.size());
    StoreName(dbd_.data(), database.stem + ".DBD", kDbdNameSize);
    StoreLe32(&dbd_[12], static_cast<std::uint32_t>(kSampleTime));
    StoreLe32(&dbd_[16], static_cast<std::uint32_t>(count_));
    StoreLe32(&dbd_[20], static_cast<std::uint32_t>(recordSize));
    std::byte* target = &dbd_[kDbdHeaderSize];
    for (const int source : order) {
      std::memcpy(target, &records[static_cast<std::size_t>(source) * recordSize], recordSize);
      target += recordSize;
      sortedKeys_.push_back(std::move(keys[static_cast<std::size_t>(source)]));
    }
    assert(std::adjacent_find(sortedKeys_.begin(), sortedKeys_.end()) == sortedKeys_.end());

    unpicked_.resize(static_cast<std::size_t>(count_));
    std::iota(unpicked_.begin(), unpicked_.end(), 0);
  }

  const SampleDatabase& Database() const { return database_; }
  const SampleTable& Table() const { return database_.table; }
  int Count() const { return count_; }
  bool IsWorldSized() const { return count_ > handWritten_; }
  const Bytes& Dbd() const { return dbd_; }
  const std::vector<std::string>& SortedKeys() const { return sortedKeys_; }

  SampleRow Row(int source) const {
    return source < handWritten_ ? database_.rows[static_cast<std::size_t>(source)]
                                 : database_.generate(source - handWritten_);
  }

  // Returns the sources of `count` records that no earlier call returned, chosen at random:
  // the sample DEX files of one database change disjoint records.
  std::vector<int> Pick(int count) {
    assert(picked_ + count <= count_);
    std::vector<int> sources;
    for (int i = 0; i < count; ++i, ++picked_) {
      const int other = picked_ + random_.Below(count_ - picked_);
      std::swap(unpicked_[static_cast<std::size_t>(picked_)], unpicked_[static_cast<std::size_t>(other)]);
      sources.push_back(unpicked_[static_cast<std::size_t>(picked_)]);
    }
    return sources;
  }

  // Returns a generated record that the installation lacks and no earlier call returned.
  SampleRow NextNewRow() { return database_.generate(count_ - handWritten_ + newRows_++); }

 private:
  const SampleDatabase& database_;
  int handWritten_;
  int count_;
  Bytes dbd_;
  std::vector<std::string> sortedKeys_;
  SampleRandom random_;
  std::vector<int> unpicked_;  // sources; the first picked_ have been picked
  int picked_ = 0;
  int newRows_ = 0;
};

// Collects the records of one DEX file, each at the file's record size (cut when the file
// stands for an older, shorter layout), and what merging them will do.
class DexBuilder {
 public:
  DexBuilder(const InstalledDatabase& installed, std::string fileName, std::string databaseName,
             std::string switches, int recordSize)
      : table_(installed.Table()), recordSize_(static_cast<std::size_t>(recordSize)) {
    result_.fileName = std::move(fileName);
    result_.databaseName = std::move(databaseName);
    result_.switches = std::move(switches);
    result_.recordSize = recordSize;
    result_.recordsAfterMerge = installed.Count();
  }

  void Add(const SampleRow& row) {
    Append(row);
    result_.addedKeys.push_back(table_.Key(row));
    ++result_.recordsAfterMerge;
  }
  // `row` carries the key of the database record that it replaces.
  void Replace(const SampleRow& row) {
    Append(row);
    result_.replacedKeys.push_back(table_.Key(row));
  }
  // `row` names a database runway (airport and runway id) under `oldKey`; -R puts back the
  // database's key, so that the record replaces that runway.
  void ReplaceUnderOldKey(SampleRow row, const std::string& oldKey) {
    result_.replacedKeys.push_back(table_.Key(row));
    row.front() = oldKey;
    Append(row);
    ++result_.runwayKeyChanges;
  }
  void Delete(const std::string& key) {
    AppendDeletion(key);
    result_.deletedKeys.push_back(key);
    --result_.recordsAfterMerge;
  }
  void DeleteAbsent(const std::string& key) {
    AppendDeletion(key);
    result_.absentKeys.push_back(key);
  }
  // Puts the records in a random order, so that additions, replacements and deletions mix.
  void Shuffle(SampleRandom& random) {
    for (std::size_t i = records_.size(); i > 1; --i)
      std::swap(records_[i - 1], records_[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
  }

  // Writes the file into `directory` and returns what it holds.
  SampleDex Write(platform::Platform& os, const std::filesystem::path& directory) {
    Bytes bytes(kDexHeaderSize);
    StoreName(bytes.data(), result_.databaseName, kDexNameSize);
    StoreLe32(&bytes[32], static_cast<std::uint32_t>(recordSize_));
    StoreLe32(&bytes[36], static_cast<std::uint32_t>(records_.size()));
    for (const Bytes& record : records_) bytes.insert(bytes.end(), record.begin(), record.end());
    result_.path = directory / result_.fileName;
    result_.recordCount = static_cast<int>(records_.size());
    WriteFile(os, result_.path, bytes);
    return result_;
  }

 private:
  void Append(const SampleRow& row) {
    Bytes record(static_cast<std::size_t>(table_.RecordSize()));
    table_.Encode(row, record.data());
    record.resize(recordSize_);
    records_.push_back(std::move(record));
  }
  void AppendDeletion(const std::string& key) {
    Bytes record(static_cast<std::size_t>(table_.RecordSize()));
    table_.EncodeDeletion(key, record.data());
    record.resize(recordSize_);
    records_.push_back(std::move(record));
  }

  const SampleTable& table_;
  std::size_t recordSize_;
  std::vector<Bytes> records_;
  SampleDex result_;
};

// <STEM>.DEX: the hand-written additions, replacements and deletions of existing records and
// one deletion of a key the database lacks; for a world-sized database, a tenth as many
// changes as records (three tenths additions, half replacements, a fifth deletions).
SampleDex MakeDatabaseDex(InstalledDatabase& installed, platform::Platform& os,
                          const std::filesystem::path& directory) {
  const SampleDatabase& database = installed.Database();
  const std::string fileName = database.stem + ".DEX";
  DexBuilder dex(installed, fileName, database.stem + ".DBD", "", installed.Table().RecordSize());
  const int changes = installed.IsWorldSized() ? installed.Count() / 10 : 0;
  const int replacements = std::max(3, changes / 2);
  const int deletions = std::max(2, changes / 5);
  const int additions =
      std::max(static_cast<int>(database.additions.size()), changes - replacements - deletions - 1);

  for (const SampleRow& row : database.additions) dex.Add(row);
  for (int i = static_cast<int>(database.additions.size()); i < additions; ++i)
    dex.Add(installed.NextNewRow());
  for (const int source : installed.Pick(replacements)) {
    SampleRow row = installed.Row(source);
    database.revise(database.table, row);
    dex.Replace(row);
  }
  for (const int source : installed.Pick(deletions)) dex.Delete(database.table.Key(installed.Row(source)));
  dex.DeleteAbsent(database.table.Key(installed.NextNewRow()));

  SampleRandom random(SeedFrom(fileName));
  dex.Shuffle(random);
  return dex.Write(os, directory);
}

// Keys that older runway data used: all digits, which no runway key of the installation is.
class OldRunwayKeys {
 public:
  std::string Next() { return std::to_string(next_++); }

 private:
  int next_ = 10'000'001;
};

// A runway DEX of existing runways under old keys, revised, plus new runways under old keys.
SampleDex MakeRunwayOldKeysDex(InstalledDatabase& installed, OldRunwayKeys& oldKeys,
                               std::string_view fileName, std::string switches, int recordSize, int matches,
                               int newRunways, const SampleRow& firstNewRunway, platform::Platform& os,
                               const std::filesystem::path& directory) {
  const SampleDatabase& database = installed.Database();
  DexBuilder dex(installed, std::string(fileName), "RUNWAY.DBD", std::move(switches), recordSize);
  for (const int source : installed.Pick(matches)) {
    SampleRow row = installed.Row(source);
    database.revise(database.table, row);
    dex.ReplaceUnderOldKey(row, oldKeys.Next());
  }
  for (int i = 0; i < newRunways; ++i) {
    SampleRow row = i == 0 ? firstNewRunway : installed.NextNewRow();
    row.front() = oldKeys.Next();
    dex.Add(row);
  }
  return dex.Write(os, directory);
}

std::vector<SampleDex> MakeRunwayDexFiles(InstalledDatabase& installed, platform::Platform& os,
                                          const std::filesystem::path& directory) {
  const SampleDatabase& database = installed.Database();
  const SampleTable& table = database.table;
  const int fullSize = table.RecordSize();
  const int shortSize = fullSize - table.Field(table.FieldCount() - 1).width;
  const int oldKeyRecords = installed.IsWorldSized() ? std::max(6, installed.Count() / 8) : 6;
  const int newRunways = std::max(1, oldKeyRecords / 100);
  OldRunwayKeys oldKeys;
  return {
      MakeRunwayOldKeysDex(installed, oldKeys, kRunwayOldKeysDex, "-R", fullSize, oldKeyRecords - newRunways,
                           newRunways, database.laterAdditions.at(0), os, directory),
      MakeRunwayOldKeysDex(installed, oldKeys, kRunwayVantra1Dex, "-1", shortSize, 3, 1,
                           database.laterAdditions.at(1), os, directory),
  };
}

// Airport records of the older layout, without the template's last field.
SampleDex MakeAirportShortDex(InstalledDatabase& installed, platform::Platform& os,
                              const std::filesystem::path& directory) {
  const SampleDatabase& database = installed.Database();
  const SampleTable& table = database.table;
  const int shortSize = table.RecordSize() - table.Field(table.FieldCount() - 1).width;
  DexBuilder dex(installed, std::string(kAirportShortRecordsDex), "AIRPORT.DBD", "-S", shortSize);
  for (const int source : installed.Pick(2)) {
    SampleRow row = installed.Row(source);
    database.revise(table, row);
    dex.Replace(row);
  }
  for (const SampleRow& row : database.laterAdditions) dex.Add(row);
  return dex.Write(os, directory);
}

SampleDex MakeCommLowerCaseDex(InstalledDatabase& installed, platform::Platform& os,
                               const std::filesystem::path& directory) {
  const SampleDatabase& database = installed.Database();
  DexBuilder dex(installed, std::string(kCommLowerCaseDex), "comm.dbd", "", database.table.RecordSize());
  for (const SampleRow& row : database.laterAdditions) dex.Add(row);
  const std::vector<int> sources = installed.Pick(2);
  SampleRow revised = installed.Row(sources[0]);
  database.revise(database.table, revised);
  dex.Replace(revised);
  dex.Delete(database.table.Key(installed.Row(sources[1])));
  return dex.Write(os, directory);
}

int RequestedCount(const SampleOptions& options, std::string_view stem) {
  const std::array<std::pair<std::string_view, int>, 8> counts = {{
      {"AIRPORT", options.airports},
      {"COMM", options.comms},
      {"ILS", options.ils},
      {"NAVAID", options.navaids},
      {"RUNWAY", options.runways},
      {"ATSROUTE", options.routes},
      {"OBSTRUCT", options.obstructions},
      {"WAYPOINT", options.waypoints},
  }};
  for (const auto& [name, count] : counts)
    if (name == stem) return count;
  assert(false);
  return 0;
}

void WriteArchive(const InstalledDatabase& installed, const std::vector<IndexFileImage>& indexFiles,
                  const std::filesystem::path& path, platform::Platform& os) {
  const SampleDatabase& database = installed.Database();
  const Bytes dbt = ToBytes(database.table.TemplateText());
  PodWriter writer(os);
  writer.InitPod3(database.description, 1000, 1000, "Kalvoreth sample installation", "No Copyright");
  FileImage dbd(os);
  dbd.Attach(installed.Dbd().data(), static_cast<std::uint32_t>(installed.Dbd().size()),
             InDatabaseFolder(database.stem + ".DBD"), kSampleTime);
  writer.AddFile(dbd);
  FileImage dbtImage(os);
  dbtImage.Attach(dbt.data(), static_cast<std::uint32_t>(dbt.size()), TemplatePathOf(database.stem),
                  kSampleTime);
  writer.AddFile(dbtImage);
  for (const IndexFileImage& file : indexFiles) {
    FileImage image(os);
    image.Attach(file.bytes.data(), static_cast<std::uint32_t>(file.bytes.size()),
                 InDatabaseFolder(file.fileName), kSampleTime);
    writer.AddFile(image);
  }
  writer.Write(path.string());
}

// Empties the program-wide search list when it goes, so no archive stays mapped after an error.
struct SearchListCleaner {
  ~SearchListCleaner() { CloseAllPods(); }
};

// Returns the index files that the merge's index step makes for the archive of `known` under
// `directory`, so that the sample is as complete as an installed simulator. The step finds its
// files through the program-wide search list: this leaves the simulator directory set to
// `directory` and the search list empty.
std::vector<IndexFileImage> MakeSampleIndexFiles(const KnownDatabase& known,
                                                 const std::filesystem::path& directory,
                                                 platform::Platform& os) {
  FindSimulatorDirectory(directory.string().c_str(), os);
  const SearchListCleaner cleaner;
  CloseAllPods();
  OpenArchiveOf(known, os);
  ZelDb database(os);
  OpenDatabaseFile(known.DatabasePath(), database, os);
  return MakeIndexFiles(*known.indexStep, database, kSampleTime);
}

}  // namespace

SampleInstallation SampleInstallation::Make(const std::filesystem::path& directory,
                                            const SampleOptions& options, platform::Platform& os) {
  SampleInstallation installation;
  installation.directory_ = directory;
  installation.dexDirectory_ = options.dexDirectory.empty() ? directory / "DEX" : options.dexDirectory;
  MakeDirectories(os, directory / "SYSTEM");
  MakeDirectories(os, installation.dexDirectory_);
  WriteFile(os, directory / "VANTRA2.EXE", ToBytes("MZ Vantra II stand-in for the sample installation\r\n"));

  std::vector<SampleDex> specialDexFiles;
  for (const SampleDatabase& database : MakeSampleDatabases()) {
    InstalledDatabase installed(database, RequestedCount(options, database.stem));
    const std::filesystem::path archivePath = directory / "SYSTEM" / (database.stem + ".POD");
    WriteArchive(installed, {}, archivePath, os);
    if (const KnownDatabase& known = *FindKnownDatabase(database.stem); known.indexStep != nullptr)
      WriteArchive(installed, MakeSampleIndexFiles(known, directory, os), archivePath, os);
    installation.archives_.push_back(
        {database.stem, archivePath, installed.Count(), database.table.RecordSize(), installed.SortedKeys()});

    installation.dexFiles_.push_back(MakeDatabaseDex(installed, os, installation.dexDirectory_));
    if (database.stem == "RUNWAY") {
      for (SampleDex& dex : MakeRunwayDexFiles(installed, os, installation.dexDirectory_))
        specialDexFiles.push_back(std::move(dex));
    } else if (database.stem == "AIRPORT") {
      specialDexFiles.push_back(MakeAirportShortDex(installed, os, installation.dexDirectory_));
    } else if (database.stem == "COMM") {
      specialDexFiles.push_back(MakeCommLowerCaseDex(installed, os, installation.dexDirectory_));
    }
  }
  for (SampleDex& dex : specialDexFiles) installation.dexFiles_.push_back(std::move(dex));
  return installation;
}

const SampleArchive& SampleInstallation::Archive(std::string_view stem) const {
  const auto found = std::find_if(archives_.begin(), archives_.end(),
                                  [&](const SampleArchive& archive) { return archive.stem == stem; });
  assert(found != archives_.end());
  return *found;
}

const SampleDex& SampleInstallation::Dex(std::string_view fileName) const {
  const auto found = std::find_if(dexFiles_.begin(), dexFiles_.end(),
                                  [&](const SampleDex& dex) { return dex.fileName == fileName; });
  assert(found != dexFiles_.end());
  return *found;
}
