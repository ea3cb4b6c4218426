// Runs a fuzz harness once on each file named on the command line, and on every file inside
// each directory named there, so that normal builds replay kept findings and seeds without
// libFuzzer. A crash, a sanitizer report or an abort fails the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  // Copied to a buffer of exactly the file's size, as libFuzzer hands over its input.
  const std::vector<char> content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  const auto input = std::make_unique<std::uint8_t[]>(content.size());
  std::copy(content.begin(), content.end(), input.get());
  LLVMFuzzerTestOneInput(input.get(), content.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  bool readable = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path argument(argv[i]);
    if (!std::filesystem::exists(argument)) {
      std::printf("nothing at %s\n", argument.string().c_str());  // a target without kept findings
      continue;
    }
    if (!std::filesystem::is_directory(argument)) {
      readable = Replay(argument) && readable;
      ++replayed;
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
      readable = Replay(file) && readable;
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return readable ? 0 : 1;
}
