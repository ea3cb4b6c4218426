#include "PodLib/InstallationLayout.h"

std::string InSystemFolder(std::string_view fileName) { return "SYSTEM\\" + std::string(fileName); }

std::string InDatabaseFolder(std::string_view fileName) {
  return std::string(kDatabaseFolder) + "\\" + std::string(fileName);
}

std::string FileStem(std::string_view fileName) { return std::string(fileName.substr(0, fileName.find('.'))); }

std::string TemplatePathOf(std::string_view databaseFileName) {
  return InDatabaseFolder(FileStem(databaseFileName) + ".DBT");
}
