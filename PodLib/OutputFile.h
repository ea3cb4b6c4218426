#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/Platform.h"

// One output file, written under a temporary name beside its target and moved over the
// target by Commit() only when complete and on stable storage. Until then the target keeps
// its old content; an uncommitted temporary is removed on failure and on destruction (best
// effort: a failing removal is ignored). Failures name the target, never the temporary.
class OutputFile {
 public:
  explicit OutputFile(platform::Platform& os = platform::Default());
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary for `targetPath`, dropping any file begun before. Returns the
  // system's code; the caller raises with its own message, naming the target.
  [[nodiscard]] platform::Status Create(const std::string& targetPath);
  // Appends `bytes`. Raises "Unable to write to %s" with the system's code, and then the
  // temporary is gone.
  void Write(std::span<const std::byte> bytes);
  // Flushes, closes and moves the temporary over the target, then flushes the target's
  // directory. Raises "Unable to write to %s", and then the temporary is gone and the target
  // is untouched, or already the whole new file when only the directory flush failed.
  void Commit();
  // Write and Commit for a caller that raises with its own message: each returns the system's
  // code, with the same state on failure.
  [[nodiscard]] platform::Status TryWrite(std::span<const std::byte> bytes);
  [[nodiscard]] platform::Status TryCommit();

  // Returns the name of the temporary for `targetPath`.
  static std::string TemporaryPath(const std::string& targetPath) { return targetPath + ".NEW"; }

 private:
  // Closes and removes the temporary, ignoring failures. Never raises.
  void Discard();

  platform::Platform& os_;
  std::string target_;                              // as given to Create
  std::string temporary_;                           // "" when there is none to clean up
  platform::WriteHandle file_ = platform::kNoFile;  // open between Create and Commit
};
