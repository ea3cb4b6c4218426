/*
 * Turns an operand into an open archive, trying it as a database stem before taking it as a path.
 * The lock is taken before the archive is opened and travels in the result.
 */
#include "dbtool/ArchiveOperand.h"

#include "PodLib/SimulatorDirectory.h"
#include "dbtool/CommandArguments.h"
#include "dbtool/Installation.h"
#include "dbtool/NamingFile.h"

ArchiveOperand OpenArchiveOperand(const std::string& operand, const CommandContext& context) {
  ArchiveOperand opened{InstallationLock(), PodFile(context.os), operand};
  if (const KnownDatabase* database = DatabaseNamed(operand, context.os); database != nullptr) {
    opened.lock = FindInstallation(context);
    opened.path = GetSimulatorDirectory() + database->ArchivePath();
  }
  NamingFile(opened.path, [&] { return opened.archive.Open(opened.path); });
  return opened;
}
