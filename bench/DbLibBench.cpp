// Times a world-sized waypoint merge: load a 300,000-record database and a DEX of 30,000
// changes, merge, sort, write, and build two index files, as one DEX file's run does.
// Prints each phase's time, records per second and the peak memory so far.
//
//   DbLibBench [records] [changes]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DbLib/IndexFileWriter.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/ZelDb.h"
#include "PodLib/FileImage.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"

namespace {

// Each line gives a field's name, offset, width and type. Offsets start at 4 because every record
// opens with a four-byte word that has no field here. Each field begins where the one before it
// ends, and the last, at 64 with 8 bytes, ends at 72, which is kRecordSize.
constexpr char kTemplate[] =
    "7\r\n"
    "wkey,4,12,C,\r\n"
    "wnam,16,24,C,\r\n"
    "wlat,40,8,D,\r\n"
    "wlon,48,8,D,\r\n"
    "wtyp,56,4,I,\r\n"
    "wctr,60,4,C,\r\n"
    "wreg,64,8,C,\r\n";
// Must equal what WaypointMaker::Record emits: 4 + 12 + 24 + 8 + 8 + 4 + 4 + 8 = 72. Both file
// headers announce this size.
constexpr std::size_t kRecordSize = 72;

// Shifting puts the low byte first whatever the host's byte order: 72 becomes 48 00 00 00 in hex.
void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

// The bits are copied into an integer first, since a double can't be shifted and reading it
// through an integer pointer would be undefined.
void PutDouble(std::string& out, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out += static_cast<char>(bits >> (8 * i));
}

// Always appends exactly `width` bytes, padding with NULs and cutting longer text, so the fields
// that follow keep their offsets.
void PutText(std::string& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out += i < text.size() ? text[i] : '\0';
}

class WaypointMaker {
 public:
  explicit WaypointMaker(unsigned seed) : random_(seed) {}

  // Distinct numbers below 36^5 get distinct keys, because the multiplier shares no factor with
  // 36.
  std::string Key(std::size_t number) {
    // Five letters and digits from the number, scrambled so that file order is not key order.
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Number 1 leaves 54390193, whose base-36 digits, lowest first, are 25, 26, 27, 13 and 32: the
    // key "PQRDW". Number 0 gives "00000".
    std::size_t value = number * 2654435761u % 60466176u;  // 36^5
    std::string key;
    for (int i = 0; i < 5; ++i, value /= 36) key += kDigits[value % 36];
    return key;
  }

  std::string Record(const std::string& key, bool deletion = false) {
    std::string out;
    // The leading word tells a deletion ('*') from other records (1). A deletion still carries a
    // full body, as records have one fixed size.
    Put32(out, deletion ? '*' : 1);
    PutText(out, key, 12);
    std::string name;
    // The length is drawn once, in the loop's initialiser: 4 to 19 letters, so the 24-byte field
    // always ends in NULs.
    for (std::size_t i = 0, length = 4 + random_() % 16; i < length; ++i) name += static_cast<char>('A' + random_() % 26);
    PutText(out, name, 24);
    PutDouble(out, std::uniform_real_distribution<double>(-306000, 306000)(random_));
    PutDouble(out, std::uniform_real_distribution<double>(-648000, 648000)(random_));
    Put32(out, static_cast<std::uint32_t>(random_() % 8));
    PutText(out, "XX", 4);
    PutText(out, "REGION", 8);
    return out;
  }

 private:
  std::mt19937 random_;
};

// The temporary stream closes at the end of the statement, so the bytes are flushed before the
// next step maps the file. Binary mode leaves the template's line ends alone.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark for the whole process: it never falls, so a phase's figure includes the
  // phases before it.
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

// `records` only scales the printed rate; `work` runs once.
void Phase(const char* name, std::size_t records, const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %9.3f s %12.0f records/s   peak %5ld MB\n", name, seconds, records / seconds, PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t recordCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300000;
  const std::size_t changeCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 30000;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "kalvoreth-dblib-bench";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "DATABASE");

  WaypointMaker maker(42);
  std::string dbd;
  // The header takes 56 bytes: name, a zero word, record count, record size and 32 NULs.
  PutText(dbd, "WAYPOINT", 12);
  Put32(dbd, 0);
  Put32(dbd, static_cast<std::uint32_t>(recordCount));
  Put32(dbd, kRecordSize);
  PutText(dbd, "", 32);
  for (std::size_t i = 0; i < recordCount; ++i) dbd += maker.Record(maker.Key(i));

  // A third each: additions of new keys, replacements and deletions of existing ones, mixed.
  std::vector<std::string> changes;
  for (std::size_t i = 0; i < changeCount; ++i) {
    const std::size_t kind = i % 3;
    // With the default counts the step of 7919 never repeats a record, so no key is both replaced
    // and deleted. For i = 38, 300922 wraps to record 922, a deletion.
    const std::size_t existing = (i * 7919) % recordCount;
    if (kind == 0) changes.push_back(maker.Record(maker.Key(recordCount + i)));
    if (kind == 1) changes.push_back(maker.Record(maker.Key(existing)));
    if (kind == 2) changes.push_back(maker.Record(maker.Key(existing), true));
  }
  std::shuffle(changes.begin(), changes.end(), std::mt19937(7));
  std::string dex;
  // Here the record size comes before the count, the reverse of the database header.
  PutText(dex, "WAYPOINT.DBD", 32);
  Put32(dex, kRecordSize);
  Put32(dex, static_cast<std::uint32_t>(changeCount));
  for (const std::string& change : changes) dex += change;

  WriteFile(root / "DATABASE" / "WAYPOINT.DBT", kTemplate);
  WriteFile(root / "DATABASE" / "WAYPOINT.DBD", dbd);
  WriteFile(root / "UPDATE.DEX", dex);
  // Clearing alone keeps the capacity; shrinking asks for the memory back before the databases are
  // loaded.
  dbd.clear();
  dbd.shrink_to_fit();
  dex.clear();
  dex.shrink_to_fit();

  // A given directory is taken unchecked, so the scratch folder needs no simulator program. This
  // must come before FindFile and FullPath, which resolve names against it.
  FindSimulatorDirectory(root.string().c_str());
  int printed = 0;
  MessageSink::Instance().userData = &printed;
  // Progress lines are counted instead of printed, so terminal output does not distort the
  // timings.
  MessageSink::Instance().callback = [](void* userData, const char* /*text*/) { ++*static_cast<int*>(userData); };

  std::printf("%zu records of %zu bytes, %zu changes\n", recordCount, kRecordSize, changeCount);
  ZelDb changeFile;
  ZelDb database;
  Phase("load DEX and DBD", recordCount + changeCount, [&] {
    FileImage dexImage;
    dexImage.Open((root / "UPDATE.DEX").string());
    changeFile.Open(dexImage);
    changeFile.CheckRecordSize();
    FileImage image;
    FindFile("DATABASE\\WAYPOINT.DBD", image, FileSource::kLooseOrArchive);
    database.Open(image);
    database.CheckRecordSize();
  });
  Phase("merge", changeCount, [&] { database.Merge(changeFile); });
  // Taken after the merge, so the later phases' rates count the records they really handle.
  const std::size_t merged = static_cast<std::size_t>(database.GetRecordCount());
  Phase("sort", merged, [&] { database.Sort(); });
  Phase("write WAYPOINT.DBD", merged, [&] { database.Write(FullPath("DATABASE\\WAYPOINT.DBD")); });

  // The index step works from the merged records, at their written positions, as the tool's:
  // each file made, then written.
  Phase("keep written positions", merged, [&] { database.KeepWrittenPositions(); });
  // Making and writing the index file are timed together.
  const auto index = [&](const char* name, const IndexGen& generator) {
    WriteIndexFile(FullPath(std::string("DATABASE\\") + name),
                   database.MakeIndexFile(generator, std::nullopt, 0, 0), platform::Default());
  };
  Phase("index WAYPOINT.DBI (lat/lon)", merged, [&] { index("WAYPOINT.DBI", IndexGenLatLon(database, "wlat", "wlon")); });
  Phase("index WPTNAME.DBI (name)", merged, [&] { index("WPTNAME.DBI", IndexGenField(database, "wnam")); });

  std::printf("%d progress lines; %zu records after the merge\n", printed, merged);
  std::filesystem::remove_all(root);
  // `printed` dies with main, so the sink is given back its own stream writer first.
  MessageSink::Instance().callback = &MessageSink::WriteToStream;
  MessageSink::Instance().userData = &MessageSink::Instance();
  return 0;
}
