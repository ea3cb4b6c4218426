/*
 * Makes sample installations and compares what lands on disk with what the returned
 * SampleInstallation says about itself. CheckInstallation is the centre: it reads each archive
 * through ReadPod3 and ParseTemplate into a ReadDatabase, then replays each DEX file against the
 * database that the file names. Replaying sorts the records into added, replaced, deleted and
 * absent keys, which must match the lists the generator reports. The tests around it vary the
 * options and look at the special DEX files, larger counts and repeatable output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/FileName.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

// The generator's output is read here with small parsers of the test's own, so that a fault in
// the generator cannot hide behind the same fault in a shared reader.

namespace {

// One line of a template: where the field lies, in bytes from the start of a record, and its
// one-letter type.
struct Field {
  std::string name;
  int offset = 0;
  int width = 0;
  char type = 0;
};

// Stops at the first zero byte or after `width` bytes, so a text that fills its field needs no
// terminator. The at() in the condition throws std::out_of_range when the field runs past the end
// of the data, and gtest reports that as a failure.
std::string TextAt(const Bytes& bytes, std::size_t offset, std::size_t width) {
  std::string text;
  for (std::size_t i = offset; i < offset + width && bytes.at(i) != std::byte{0}; ++i)
    text += static_cast<char>(bytes[i]);
  return text;
}

// Returns the files of a POD3 archive by name, checking the layout that the writer promises:
// header, data back to back, directory, name table, nothing after it.
std::map<std::string, Bytes> ReadPod3(const std::filesystem::path& path, std::string& description) {
  const Bytes archive = ReadFileBytes(path);
  EXPECT_EQ(TextAt(archive, 0, 4), "POD3");
  description = TextAt(archive, 8, 80);
  const std::uint32_t count = ReadU32(archive, 88);
  const std::uint32_t directory = ReadU32(archive, 264);
  // A directory entry takes 20 bytes: with 3 files and the directory at 1000, the name table
  // starts at 1060.
  const std::uint32_t nameTable = directory + 20 * count;
  EXPECT_EQ(nameTable + ReadU32(archive, 272), archive.size());
  std::map<std::string, Bytes> files;
  // Data begins right after the 288-byte header. Files of 100 and 50 bytes must lie at 288 and
  // 388, and the directory must then start at 438.
  std::uint32_t expectedData = 288;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 20 * i;
    // The first word of an entry counts from the start of the name table, not of the archive.
    const std::string name = TextAt(archive, nameTable + ReadU32(archive, entry), 64);
    const std::uint32_t size = ReadU32(archive, entry + 4);
    const std::uint32_t data = ReadU32(archive, entry + 8);
    EXPECT_EQ(data, expectedData) << name;
    expectedData += size;
    files[name] = Bytes(archive.begin() + data, archive.begin() + data + size);
  }
  EXPECT_EQ(expectedData, directory);
  return files;
}

// Reads a template: the first non-empty line holds the number of fields, and each later one
// describes a field. A line "akey,4,10,C" would give offset 4, width 10 and type 'C'. A number
// that cannot be read makes std::stoi throw, which fails the test.
std::vector<Field> ParseTemplate(const Bytes& bytes) {
  std::string text(bytes.size(), '\0');
  std::memcpy(text.data(), bytes.data(), bytes.size());
  // Turning each '\r' into '\n' and dropping empty lines below makes CR, LF and CR LF line ends
  // read alike.
  std::replace(text.begin(), text.end(), '\r', '\n');
  std::istringstream lines(text);
  std::vector<std::string> nonEmpty;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) nonEmpty.push_back(line);
  std::vector<Field> fields;
  for (std::size_t i = 1; i < nonEmpty.size(); ++i) {
    std::istringstream parts(nonEmpty[i]);
    Field field;
    std::string offset, width, type;
    std::getline(parts, field.name, ',');
    std::getline(parts, offset, ',');
    std::getline(parts, width, ',');
    std::getline(parts, type, ',');
    field.offset = std::stoi(offset);
    field.width = std::stoi(width);
    field.type = type.at(0);
    fields.push_back(field);
  }
  EXPECT_EQ(std::to_string(fields.size()), nonEmpty.at(0));
  return fields;
}

// `fields` must not be empty: a missing name is reported and the first field stands in for it, so
// that the caller can go on. The reference points into `fields` and lasts only as long as that
// vector is left unchanged.
const Field& FieldNamed(const std::vector<Field>& fields, const std::string& name) {
  const auto found =
      std::find_if(fields.begin(), fields.end(), [&](const Field& field) { return field.name == name; });
  EXPECT_NE(found, fields.end()) << name;
  return found == fields.end() ? fields.front() : *found;
}

// One database of the installation as read back.
struct ReadDatabase {
  std::vector<Field> fields;
  int recordSize = 0;
  std::vector<Bytes> records;
  std::vector<std::string> keys;  // in file order
};

// The index files each archive holds besides its database and template, as an installed
// simulator's archives do.
const std::map<std::string, std::vector<std::string>> kIndexFiles = {
    {"AIRPORT", {"AIRPORT.DBI", "APRTCTRY.DBI", "APRTFAA.DBI", "APRTGLOB.DBI", "APRTICAO.DBI", "APRTNAME.DBI",
                 "APRTSTAT.DBI"}},
    {"COMM", {"COMM.DBI", "COMMGLOB.DBI"}},
    {"ILS", {"ILS.DBI", "ILSGLOB.DBI", "ILSLOCAL.DBI"}},
    {"NAVAID", {"NAVAID.DBI", "NAVNDBID.DBI", "NAVNDBNM.DBI", "NAVVORID.DBI", "NAVVORNM.DBI"}},
    {"RUNWAY", {"RUNWAY.DBI"}},
    {"ATSROUTE", {}},
    {"OBSTRUCT", {"OBSTGLOB.DBI"}},
    {"WAYPOINT", {"WAYPOINT.DBI", "WAYKEY.DBI", "WPTNAME.DBI"}},
};

// Takes the archive apart and checks everything that can be judged without the generator's record
// lists; CheckArchive does the rest. CheckInstallation calls it a second time for each archive, to
// have the databases at hand for the DEX files.
ReadDatabase ReadArchive(const SampleArchive& archive, std::string& description) {
  const std::map<std::string, Bytes> files = ReadPod3(archive.path, description);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  std::vector<std::string> expectedNames = {"DATABASE\\" + archive.stem + ".DBD", "DATABASE\\" + archive.stem + ".DBT"};
  for (const std::string& index : kIndexFiles.at(archive.stem)) {
    expectedNames.push_back("DATABASE\\" + index);
    EXPECT_EQ(TextAt(files.at(expectedNames.back()), 0, 4), "indx") << index;
  }
  // The names come out of a map and so are in order already; the expected ones must be sorted to
  // compare equal.
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(names, expectedNames);
  ReadDatabase database;
  database.fields = ParseTemplate(files.at("DATABASE\\" + archive.stem + ".DBT"));
  const Field& last = database.fields.back();
  // The record ends where its last field ends: offset 44 and width 8 would give 52 bytes. This
  // needs the fields to be listed by offset without gaps, which CheckArchive checks.
  database.recordSize = last.offset + last.width;

  const Bytes& dbd = files.at("DATABASE\\" + archive.stem + ".DBD");
  // An eight-letter stem such as WAYPOINT gives a name of exactly 12 characters, which fills the
  // bytes compared here.
  EXPECT_EQ(TextAt(dbd, 0, 12), (archive.stem + ".DBD").substr(0, 12));
  const std::uint32_t count = ReadU32(dbd, 16);
  EXPECT_EQ(ReadU32(dbd, 20), static_cast<std::uint32_t>(database.recordSize));
  // The records follow a 56-byte header with nothing after them: 3 records of 60 bytes make a file
  // of 236.
  EXPECT_EQ(dbd.size(), 56 + std::size_t{count} * database.recordSize);
  EXPECT_TRUE(std::all_of(dbd.begin() + 24, dbd.begin() + 56, [](std::byte b) { return b == std::byte{0}; }));
  const Field& key = database.fields.front();
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto start = dbd.begin() + 56 + static_cast<std::ptrdiff_t>(i) * database.recordSize;
    database.records.emplace_back(start, start + database.recordSize);
    database.keys.push_back(TextAt(database.records.back(), key.offset, key.width));
  }
  return database;
}

// Checks one archive: template layout, the fields the index steps and runway matching use,
// and records sorted by unique keys, each with the leading word 1.
void CheckArchive(const SampleArchive& archive, const std::string& expectedDescription) {
  // Names the archive in each failure below, since all archives run through the same checks.
  SCOPED_TRACE(archive.stem);
  std::string description;
  const ReadDatabase database = ReadArchive(archive, description);
  EXPECT_EQ(description, expectedDescription);

  ASSERT_FALSE(database.fields.empty());
  // The key starts at 4 because the first four bytes of a record hold its leading word.
  EXPECT_EQ(database.fields.front().offset, 4);
  EXPECT_EQ(database.fields.front().type, 'C');
  // Each field must begin where the one before it ends, so there are neither gaps nor overlaps.
  for (std::size_t i = 1; i < database.fields.size(); ++i) {
    EXPECT_EQ(database.fields[i].offset, database.fields[i - 1].offset + database.fields[i - 1].width)
        << database.fields[i].name;
  }
  const char letter = database.fields.front().name.at(0);
  for (const Field& field : database.fields) {
    EXPECT_EQ(field.name.size(), 4u);
    EXPECT_EQ(field.name.at(0), letter) << field.name;
  }
  EXPECT_EQ(database.recordSize, archive.recordSize);

  // Field names and types by stem. The empty list for ATSROUTE means that no field is looked up by
  // name there; a stem missing from the table would make at() throw.
  static const std::map<std::string, std::vector<std::pair<std::string, char>>> kUsedFields = {
      {"AIRPORT",
       {{"akey", 'C'},
        {"actr", 'C'},
        {"afaa", 'C'},
        {"anam", 'C'},
        {"alat", 'D'},
        {"alon", 'D'},
        {"asta", 'C'},
        {"aica", 'C'}}},
      {"COMM", {{"capt", 'C'}, {"clat", 'D'}, {"clon", 'D'}}},
      {"ILS", {{"iapt", 'C'}, {"irwy", 'C'}, {"ilat", 'D'}, {"ilon", 'D'}, {"ityp", 'C'}}},
      {"NAVAID", {{"naid", 'C'}, {"nnam", 'C'}, {"nlat", 'D'}, {"nlon", 'D'}, {"ntyp", 'I'}}},
      {"RUNWAY", {{"rkey", 'C'}, {"rapt", 'C'}, {"rhid", 'C'}}},
      {"ATSROUTE", {}},
      {"OBSTRUCT", {{"olat", 'D'}, {"olon", 'D'}}},
      {"WAYPOINT", {{"wkey", 'C'}, {"wnam", 'C'}, {"wlat", 'D'}, {"wlon", 'D'}}},
  };
  for (const auto& [name, type] : kUsedFields.at(archive.stem))
    EXPECT_EQ(FieldNamed(database.fields, name).type, type) << name;

  EXPECT_EQ(static_cast<int>(database.records.size()), archive.recordCount);
  EXPECT_EQ(database.keys, archive.keys);
  // Looks for the first neighbours that are not in rising order. Equal keys count as such a pair
  // too, so "K1", "K1" fails just as "K2", "K1" does.
  EXPECT_TRUE(std::adjacent_find(database.keys.begin(), database.keys.end(),
                                 [](const std::string& left, const std::string& right) {
                                   return !(left < right);
                                 }) == database.keys.end())
      << "keys are not strictly ascending";
  for (const Bytes& record : database.records) EXPECT_EQ(ReadU32(record, 0), 1u);
}

// Returns the stem of the database that a DEX header names, in upper case: "comm.dbd" gives COMM.
std::string StemOf(const std::string& databaseName) {
  std::string stem(Stem(databaseName));
  // The character goes in as unsigned char because std::toupper is undefined for negative values
  // other than EOF.
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return stem;
}

// Makes lists comparable without regard to order while still counting repeats: {A, B} equals {B,
// A}, but {A, A} differs from {A}.
std::multiset<std::string> AsSet(const std::vector<std::string>& keys) { return {keys.begin(), keys.end()}; }

// Reads one DEX file and sorts its records by what merging them into `database` does.
void CheckDex(const SampleDex& dex, const ReadDatabase& database) {
  SCOPED_TRACE(dex.fileName);
  const Bytes bytes = ReadFileBytes(dex.path);
  EXPECT_EQ(TextAt(bytes, 0, 32), dex.databaseName);
  const std::uint32_t size = ReadU32(bytes, 32);
  const std::uint32_t count = ReadU32(bytes, 36);
  EXPECT_EQ(size, static_cast<std::uint32_t>(dex.recordSize));
  EXPECT_EQ(count, static_cast<std::uint32_t>(dex.recordCount));
  // Stops here on a wrong length, because the loop below cuts records out of `bytes` by iterator,
  // without bounds checks. The header takes 40 bytes, so 5 records of 60 bytes make 340.
  ASSERT_EQ(bytes.size(), 40 + std::size_t{size} * count);

  // The database's keys before any change. They are not updated as records are sorted, so each
  // record is judged against the untouched database and not against the records before it.
  const std::set<std::string> keys(database.keys.begin(), database.keys.end());
  std::map<std::pair<std::string, std::string>, std::string> runways;  // airport and runway id -> key
  // Only with these two switches are runways recognised by airport and runway id; otherwise the
  // key alone decides.
  const bool matchRunways = dex.switches == "-R" || dex.switches == "-1";
  if (matchRunways) {
    const Field& airport = FieldNamed(database.fields, "rapt");
    const Field& id = FieldNamed(database.fields, "rhid");
    for (std::size_t i = 0; i < database.records.size(); ++i) {
      const Bytes& record = database.records[i];
      runways[{TextAt(record, airport.offset, airport.width), TextAt(record, id.offset, id.width)}] =
          database.keys[i];
    }
  }

  const Field& key = database.fields.front();
  std::vector<std::string> added, replaced, deleted, absent;
  int keyChanges = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    Bytes record(bytes.begin() + 40 + static_cast<std::ptrdiff_t>(i) * size,
                 bytes.begin() + 40 + static_cast<std::ptrdiff_t>(i + 1) * size);
    // Records shorter than the database's are filled up with zero bytes, so the field offsets from
    // the template hold for them too.
    record.resize(static_cast<std::size_t>(database.recordSize));  // as -S brings it to the template's size
    std::string recordKey = TextAt(record, key.offset, key.width);
    // A '*' in the first byte marks a deletion. It is settled before runway matching, so a
    // deletion goes by the key it carries, and one whose key is not in the database counts as
    // absent.
    if (record[0] == std::byte{'*'}) {
      (keys.count(recordKey) != 0 ? deleted : absent).push_back(recordKey);
      continue;
    }
    EXPECT_EQ(ReadU32(record, 0), 1u);
    if (matchRunways) {
      const Field& airport = FieldNamed(database.fields, "rapt");
      const Field& id = FieldNamed(database.fields, "rhid");
      const auto match =
          runways.find({TextAt(record, airport.offset, airport.width), TextAt(record, id.offset, id.width)});
      // The same runway under another key takes over the database's key. If the database has
      // airport A, runway 09 under K2 and the DEX brings it under K1, the record counts as
      // replacing K2 and adds one key change, where K1 by itself might have looked like an
      // addition.
      if (match != runways.end() && match->second != recordKey) {
        recordKey = match->second;
        ++keyChanges;
      }
    }
    (keys.count(recordKey) != 0 ? replaced : added).push_back(recordKey);
  }
  EXPECT_EQ(AsSet(added), AsSet(dex.addedKeys));
  EXPECT_EQ(AsSet(replaced), AsSet(dex.replacedKeys));
  EXPECT_EQ(AsSet(deleted), AsSet(dex.deletedKeys));
  EXPECT_EQ(AsSet(absent), AsSet(dex.absentKeys));
  EXPECT_EQ(keyChanges, dex.runwayKeyChanges);
  // Only additions and deletions change the number: 30 records with 3 added and 2 deleted leave
  // 31, however many are replaced or absent.
  EXPECT_EQ(dex.recordsAfterMerge, static_cast<int>(database.records.size() + added.size() - deleted.size()));
  EXPECT_EQ(AsSet(added).size(), added.size()) << "an addition repeats a key";
}

// Stems with the description each archive carries. The order matters: Archives() must follow it,
// and so must the first DEX files.
const std::vector<std::pair<std::string, std::string>> kArchives = {
    {"AIRPORT", "Airport database"},      {"COMM", "Communication database"}, {"ILS", "ILS database"},
    {"NAVAID", "Navaid database"},        {"RUNWAY", "Runway database"},      {"ATSROUTE", "Route database"},
    {"OBSTRUCT", "Obstruction database"}, {"WAYPOINT", "Waypoint database"},
};

void CheckInstallation(const SampleInstallation& installation) {
  // The loop below indexes both lists by the same `i`, so a different length has to end the check
  // here.
  ASSERT_EQ(installation.Archives().size(), kArchives.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(installation.Directory() / "VANTRA2.EXE"));
  for (std::size_t i = 0; i < kArchives.size(); ++i) {
    EXPECT_EQ(installation.Archives()[i].stem, kArchives[i].first);
    EXPECT_EQ(installation.Archives()[i].path,
              installation.Directory() / "SYSTEM" / (kArchives[i].first + ".POD"));
    CheckArchive(installation.Archives()[i], kArchives[i].second);
  }
  std::map<std::string, ReadDatabase> databases;
  for (const SampleArchive& archive : installation.Archives()) {
    std::string description;
    databases[archive.stem] = ReadArchive(archive, description);
  }
  for (const SampleDex& dex : installation.DexFiles()) {
    EXPECT_EQ(dex.path, installation.DexDirectory() / dex.fileName);
    // StemOf brings the name to upper case first, as a DEX may name its database in lower case and
    // the map is keyed by the archives' stems.
    CheckDex(dex, databases.at(StemOf(dex.databaseName)));
  }
}

TEST(SampleInstallationTest, SampleArchivesAndDexFilesAreConsistent) {
  const TempDir directory;
  // The directory does not exist yet, so Make has to create it.
  const SampleInstallation installation = SampleInstallation::Make(directory.Path() / "Vantra2");
  CheckInstallation(installation);

  // Every database gets its own DEX with each kind of change, first in archive order.
  for (std::size_t i = 0; i < kArchives.size(); ++i) {
    // DexFiles() may hold more than these; the special ones come after the first eight.
    const SampleDex& dex = installation.DexFiles().at(i);
    SCOPED_TRACE(dex.fileName);
    EXPECT_EQ(dex.fileName, kArchives[i].first + ".DEX");
    EXPECT_EQ(dex.switches, "");
    EXPECT_FALSE(dex.addedKeys.empty());
    EXPECT_FALSE(dex.replacedKeys.empty());
    EXPECT_FALSE(dex.deletedKeys.empty());
    EXPECT_FALSE(dex.absentKeys.empty());
  }
}

TEST(SampleInstallationTest, SpecialDexFilesCarryTheirOddities) {
  const TempDir directory;
  const SampleInstallation installation = SampleInstallation::Make(directory.Path(), {});
  const int airportSize = installation.Archive("AIRPORT").recordSize;
  const int runwaySize = installation.Archive("RUNWAY").recordSize;

  const SampleDex& oldKeys = installation.Dex(kRunwayOldKeysDex);
  EXPECT_EQ(oldKeys.switches, "-R");
  EXPECT_EQ(oldKeys.recordSize, runwaySize);
  EXPECT_GT(oldKeys.runwayKeyChanges, 0);

  const SampleDex& vantra1 = installation.Dex(kRunwayVantra1Dex);
  EXPECT_EQ(vantra1.switches, "-1");
  // Records of this DEX are shorter than the archive's and their runways also sit under other
  // keys, so it needs both the filling up and the matching that CheckDex does.
  EXPECT_LT(vantra1.recordSize, runwaySize);
  EXPECT_GT(vantra1.runwayKeyChanges, 0);

  const SampleDex& shortRecords = installation.Dex(kAirportShortRecordsDex);
  EXPECT_EQ(shortRecords.switches, "-S");
  EXPECT_LT(shortRecords.recordSize, airportSize);
  EXPECT_EQ(shortRecords.databaseName, "AIRPORT.DBD");

  const SampleDex& lowerCase = installation.Dex(kCommLowerCaseDex);
  EXPECT_EQ(lowerCase.databaseName, "comm.dbd");
  EXPECT_EQ(lowerCase.recordSize, installation.Archive("COMM").recordSize);

  // The DEX files of one database change disjoint records, so any of them can follow another.
  for (const char* stem : {"AIRPORT", "COMM", "RUNWAY"}) {
    SCOPED_TRACE(stem);
    // Replaced keys are listed as the database has them, after runway matching, so a runway
    // changed by two DEX files shows up twice here even if the files give it different keys.
    std::multiset<std::string> changed;
    for (const SampleDex& dex : installation.DexFiles()) {
      if (StemOf(dex.databaseName) != stem) continue;
      for (const auto* keys : {&dex.addedKeys, &dex.replacedKeys, &dex.deletedKeys, &dex.absentKeys})
        changed.insert(keys->begin(), keys->end());
    }
    // A set drops repeats and a multiset keeps them, so equal sizes mean that no key occurs twice.
    EXPECT_EQ(std::set<std::string>(changed.begin(), changed.end()).size(), changed.size());
  }
}

TEST(SampleInstallationTest, LargerCountsAddGeneratedRecordsAndChanges) {
  const TempDir directory;
  SampleOptions options;
  options.waypoints = 20'000;
  options.runways = 4'000;
  options.airports = 2'000;
  options.dexDirectory = directory.Path() / "updates";
  const SampleInstallation installation = SampleInstallation::Make(directory.Path() / "Vantra2", options);
  CheckInstallation(installation);

  EXPECT_EQ(installation.Archive("WAYPOINT").recordCount, 20'000);
  EXPECT_EQ(installation.Archive("RUNWAY").recordCount, 4'000);
  EXPECT_EQ(installation.Archive("AIRPORT").recordCount, 2'000);
  // An ordinary DEX holds a tenth of its database's count: 20,000 gives 2,000 here, and 4,000
  // runways give 400.
  EXPECT_EQ(installation.Dex("WAYPOINT.DEX").recordCount, 2'000);
  EXPECT_EQ(installation.Dex("RUNWAY.DEX").recordCount, 400);
  // This one holds an eighth of the runways: 4,000 / 8 = 500.
  EXPECT_EQ(installation.Dex(kRunwayOldKeysDex).recordCount, 500);
  EXPECT_EQ(installation.DexDirectory(), options.dexDirectory);
  // A DEX directory given in the options takes the place of the default one, which must then not
  // be made.
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "Vantra2" / "DEX"));
}

TEST(SampleInstallationTest, SameOptionsMakeTheSameBytes) {
  const TempDir first;
  const TempDir second;
  SampleOptions options;
  // Raises one count above the default, so that generated records are compared as well as the
  // fixed sample.
  options.navaids = 500;
  SampleInstallation::Make(first.Path(), options);
  SampleInstallation::Make(second.Path(), options);
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(first.Path())) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), first.Path());
    SCOPED_TRACE(relative.string());
    EXPECT_EQ(ReadFileBytes(entry.path()), ReadFileBytes(second.Path() / relative));
    ++files;
  }
  // Guards against a loop that found too little to compare. The 12 DEX files are one for each of
  // the 8 databases and the 4 special ones.
  EXPECT_EQ(files, 1 + 8 + 12);  // VANTRA2.EXE, the archives, the DEX files
}

}  // namespace
