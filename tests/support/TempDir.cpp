/*
 * Gives a test a directory of its own and helpers that fill it and read files back. TempDir owns
 * the directory from constructor to destructor, and operator/ and Write build their paths under
 * it. The content readers all go through ReadFileBytes, which reports an unreadable file as a test
 * failure and still returns.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

TempDir::TempDir(const std::filesystem::path& base) {
  std::random_device random;
  // create_directory returns false when the name is already there, so another number is drawn.
  // `base` must exist, because only the last level is made; other errors throw.
  for (;;) {
    path_ = base / ("kalvoreth-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The overload without an error code could throw, and an exception leaving a destructor ends the
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path FastScratchDirectory() {
  if (std::filesystem::is_directory("/dev/shm")) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// In the system's own form ('\' between parts on Windows), as a user would name the file.
std::string TempDir::operator/(std::string_view relative) const {
  return (path_ / relative).make_preferred().string();
}

std::string TempDir::Write(std::string_view relative, const Bytes& content) const {
  const std::filesystem::path target = (path_ / relative).make_preferred();
  std::filesystem::create_directories(target.parent_path());
  // Without binary mode, Windows would write each '\n' as two bytes.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << target;
  return target.string();
}

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
  return Write(relative, ToBytes(content));
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Bytes bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

std::string ReadFileText(const std::filesystem::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> EntriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so tests could not compare the list without this.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, Bytes> FilesUnder(const std::filesystem::path& directory) {
  std::map<std::string, Bytes> files;
  // Iterating over a missing directory would throw.
  if (!std::filesystem::exists(directory)) return files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), directory).generic_string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::map<std::string, Bytes> SimulatorFiles(const std::filesystem::path& simulator) {
  std::map<std::string, Bytes> files = FilesUnder(simulator);
  // The trailing slash limits this to the directory: "KALVORETH/x" goes, while a file
  // "KALVORETH.TXT" would stay.
  std::erase_if(files, [](const auto& file) { return file.first.starts_with("KALVORETH/"); });
  return files;
}

Bytes ToBytes(std::string_view text) {
  Bytes bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}
