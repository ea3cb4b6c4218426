#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::byte>;

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  // Makes the directory under `base` instead.
  explicit TempDir(const std::filesystem::path& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Returns Path() / relative as a string in the system's form; `relative` may use '/' between
  // parts, which becomes '\' on Windows.
  std::string operator/(std::string_view relative) const;
  // Writes `content` to `relative`, making parent directories as needed; returns the full path
  // in the system's form.
  std::string Write(std::string_view relative, const Bytes& content) const;
  std::string Write(std::string_view relative, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

// Returns where a test that flushes many files to stable storage makes its directories: a
// memory file system where there is one (/dev/shm), on which flushing costs nothing, else the
// system's temporary directory.
std::filesystem::path FastScratchDirectory();

// Returns the whole content of `path`; fails the current test when it cannot be read.
Bytes ReadFileBytes(const std::filesystem::path& path);
// Returns the whole content of `path` as text.
std::string ReadFileText(const std::filesystem::path& path);
// Returns the names of the entries of `directory`, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& directory);
// Returns every regular file below `directory` by its path relative to it ("SYSTEM/AIRPORT.POD")
// with its content; empty when the directory does not exist.
std::map<std::string, Bytes> FilesUnder(const std::filesystem::path& directory);
// Returns FilesUnder(simulator) without the tools' own state (KALVORETH/: the installation lock,
// which a reading command makes the first time, and the history of runs): the simulator's files.
std::map<std::string, Bytes> SimulatorFiles(const std::filesystem::path& simulator);
// Returns `text` as bytes.
Bytes ToBytes(std::string_view text);
