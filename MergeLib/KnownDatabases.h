#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MergeLib/IndexRebuild.h"
#include "platform/Platform.h"

// One file that a database's archive packs, by what it is to the database.
struct PackedFile {
  enum class Kind { kDatabase, kTemplate, kIndexFile };
  Kind kind;
  int indexFile = 0;  // for kIndexFile: the file's place in the database's index step
};

// A database that the pipeline packs into an archive of its own, and where its files lie:
// SYSTEM\<STEM>.POD holds DATABASE\<STEM>.DBD, its template DATABASE\<STEM>.DBT and its index
// files, which are also the database's loose files. Paths are relative to the simulator
// directory.
struct KnownDatabase {
  const char* stem;            // upper case, e.g. "AIRPORT"
  const char* description;     // the archive header's description
  const IndexStep* indexStep;  // null for a database without index files
  // The archive's files in the order it packs them; empty for the database file, its template,
  // then the index files in the step's order.
  std::vector<PackedFile> packingOrder;

  // SYSTEM\<STEM>.POD, the archive the simulator reads.
  std::string ArchivePath() const;
  // SYSTEM\<STEM>.ZEL, the archive as it was before the first merge.
  std::string BackupPath() const;
  // SYSTEM\<STEM>.TMP, where the new archive is built before it takes the archive's place.
  std::string NewArchivePath() const;
  // DATABASE\<STEM>.DBD.
  std::string DatabasePath() const;
  // DATABASE\<STEM>.DBT.
  std::string TemplatePath() const;
  // Returns the files the archive packs, in the archive's order.
  std::vector<std::string> PackedFiles() const;
};

// Returns the eight databases in the order in which their archives are searched.
std::span<const KnownDatabase> KnownDatabases();
// Returns the database whose stem is `stem` (upper case), or null.
const KnownDatabase* FindKnownDatabase(std::string_view stem);
// Returns the database that a DEX header's database name, in upper case, names: exactly
// <STEM>.DBD, the only name its archive holds. Null for any other name.
const KnownDatabase* FindKnownDatabaseFile(std::string_view databaseName);

// Appends the archive of `database` to the search list, unless it is open. Raises what
// opening it raises.
void OpenArchiveOf(const KnownDatabase& database, platform::Platform& os);
// Opens the eight archives in search order, as every merge needs them (OpenArchiveOf). Raises
// what the first archive that cannot be opened raises.
void OpenKnownArchives(platform::Platform& os);
