/*
 * Sends a command's bytes to standard output or to an output file, whichever the constructor
 * chose. A file is committed only in Finish, so a command must call it after its last Write.
 */
#include "dbtool/CommandOutput.h"

#include "common/Raise.h"
#include "dbtool/Directories.h"
#include "platform/StandardOutput.h"

CommandOutput::CommandOutput(const std::optional<std::string>& path, platform::Platform& os) : os_(os) {
  if (!path) return;
  // The folders come first, because Create cannot make a file in a folder that is missing.
  MakeParentDirectories(*path, os_);
  file_.emplace(os_);
  if (const platform::Status status = file_->Create(*path); status != platform::kOk)
    RAISE(status, "Unable to open file %s", path->c_str());
}

void CommandOutput::Write(std::span<const std::byte> bytes) {
  if (file_) {
    file_->Write(bytes);
  } else if (const platform::Status status = platform::WriteStandardOutput(bytes); status != platform::kOk) {
    RAISE(status, "Unable to write to standard output");
  }
}

void CommandOutput::Finish() {
  if (file_) file_->Commit();
}

void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes, platform::Platform& os) {
  CommandOutput output(path, os);
  output.Write(bytes);
  output.Finish();
}
