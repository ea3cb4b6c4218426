#pragma once

#include <string>
#include <string_view>

#include "DbLib/ZelDb.h"
#include "platform/Platform.h"

// Opens into `db` the database or exchange file that a user names with `source`, and returns
// the database's stem in upper case ("AIRPORT"):
// - a stem ("airport": no dot, no separator) names the installed database DATABASE\<STEM>.DBD,
//   found as the merge finds it (a loose file first, then the archives);
// - "<STEM>.ZEL" names that database in the backup archive SYSTEM\<STEM>.ZEL, read with the
//   template in that archive;
// - anything else is the path of a DBD or DEX file, read with the installation's template
//   DATABASE\<STEM>.DBT, STEM being a DBD file's name, or a DEX header's database name, up to
//   its first '.'.
// The installation must be open (OpenInstallation), except for a backup, which needs only the
// simulator directory. Raises what finding, mapping and opening the file raise (2 "Unable to
// open %s" for a database in no source, 0x20001 for a path that is neither .DBD nor .DEX).
std::string OpenDatabaseSource(std::string_view source, ZelDb& db, platform::Platform& os);
// Tells whether `source` names a database in its backup archive ("<STEM>.ZEL").
bool NamesBackup(std::string_view source, platform::Platform& os);
