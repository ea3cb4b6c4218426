#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "PodLib/OutputFile.h"
#include "platform/Platform.h"

// Where a command's document goes as it is made: standard output, or the file named by
// --out, written through an OutputFile so that the file appears only when whole. The one way
// kalvoreth-db writes an output file.
class CommandOutput {
 public:
  // Creates the output file when `path` is given, and the folders on its way that are
  // missing. Raises "Unable to create %s" or "Unable to open file %s" with the system's code
  // when they cannot be created.
  CommandOutput(const std::optional<std::string>& path, platform::Platform& os);

  // Appends `bytes`. Raises "Unable to write to %s" (the file, or standard output) with the
  // system's code.
  void Write(std::span<const std::byte> bytes);
  void Write(std::string_view text) { Write(std::as_bytes(std::span(text))); }
  // Puts the file in place; nothing to do for standard output. Raises as OutputFile::Commit.
  void Finish();

 private:
  platform::Platform& os_;
  std::optional<OutputFile> file_;  // empty for standard output
};

// Writes `bytes` as the whole of the file `path` through a CommandOutput, and raises as that.
void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes, platform::Platform& os);
