#pragma once

#include <string>
#include <string_view>

// Where the simulator keeps its files, as names relative to the simulator directory: the
// archives in SYSTEM, the databases, their templates and index files in DATABASE.

// The folder of the loose database files, relative to the simulator directory.
inline constexpr std::string_view kDatabaseFolder = "DATABASE";

// Returns SYSTEM\<fileName>.
std::string InSystemFolder(std::string_view fileName);
// Returns DATABASE\<fileName>.
std::string InDatabaseFolder(std::string_view fileName);
// Returns DATABASE\<stem>.DBT, the template of database file `databaseFileName` (AIRPORT.DBD,
// or a stem alone).
std::string TemplatePathOf(std::string_view databaseFileName);
