/*
 * Joins bare file names to fixed folder names as text; callers get relative paths, without the
 * simulator directory.
 */
#include "PodLib/InstallationLayout.h"

#include "common/FileName.h"

std::string InSystemFolder(std::string_view fileName) { return "SYSTEM\\" + std::string(fileName); }

std::string InDatabaseFolder(std::string_view fileName) {
  return std::string(kDatabaseFolder) + "\\" + std::string(fileName);
}

std::string TemplatePathOf(std::string_view databaseFileName) {
  // AIRPORT.DBD is cut to AIRPORT, giving DATABASE\AIRPORT.DBT.
  return InDatabaseFolder(std::string(Stem(databaseFileName)) + ".DBT");
}
