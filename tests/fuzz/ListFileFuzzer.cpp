// Fuzzes the list-file reader: every name it returns must be a trimmed, non-empty line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ListFile.h"
#include "common/LocatedException.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = PrepareFuzzing();
  static_cast<void>(prepared);
  MemoryPlatform os;
  const std::string path = std::string(kFuzzSimulatorDirectory) + "LIST.TXT";
  os.Serve(path, AsBytes(data, size));
  std::vector<std::string> names;
  try {
    ReadListFile(path, names, os);
  } catch (const LocatedException&) {
    return 0;  // an empty file cannot be mapped
  }
  constexpr std::string_view kSeparators("\r\n\f\0", 4);
  constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
  std::size_t total = 0;
  for (const std::string& name : names) {
    const bool damaged = name.empty() || name.find_first_of(kSeparators) != std::string::npos ||
                         kWhiteSpace.find(name.front()) != std::string_view::npos ||
                         kWhiteSpace.find(name.back()) != std::string_view::npos;
    if (damaged) std::abort();
    total += name.size();
  }
  // Names are pieces of the file; those of a UTF-16 file, in the system's encoding (UTF-8 here),
  // take at most three bytes where the file takes two.
  if (total > size + size / 2) std::abort();
  return 0;
}
