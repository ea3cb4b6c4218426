#pragma once

#include <span>
#include <string_view>

#include "MergeLib/IndexRebuild.h"
#include "MergeLib/PodRebuild.h"

// A database that the pipeline packs into an archive of its own: SYSTEM\<stem>.POD holds
// DATABASE\<stem>.DBD, its template and its index files.
struct KnownDatabase {
  const char* stem;            // upper case, e.g. "AIRPORT"
  const IndexStep* indexStep;  // null for a database without index files
  PodStep pod;                 // the archive's files, which are also the database's loose files
};

// Returns the eight databases in the order in which their archives are searched.
std::span<const KnownDatabase> KnownDatabases();
// Returns the database whose stem is `stem` (upper case), or null.
const KnownDatabase* FindKnownDatabase(std::string_view stem);
