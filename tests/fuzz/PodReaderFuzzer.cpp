// Fuzzes the POD reader: opens the input as an archive, then makes every lookup a merge makes,
// reading every byte that a lookup hands out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/PodFile.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/LocatedException.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* kArchive = "SYSTEM\\FUZZ.POD";
// Lookups by name walk the name table, so all of them cost the square of the entry count:
// beyond this many entries only the first ones are looked up.
constexpr int kMaxLookups = 64;

std::uint32_t ReadEveryEntry(const PodFile& archive, std::vector<std::string>& names) {
  std::uint32_t sum = 0;
  // One past each end, which must give an empty entry.
  for (int index = -1; index <= archive.GetCount(); ++index) {
    const PodEntry entry = archive.GetEntry(index);
    if (entry.IsEmpty()) continue;
    names.emplace_back(entry.GetName());
    sum = Touch({entry.GetData(), entry.GetSize()}, sum + static_cast<std::uint32_t>(entry.GetTimeStamp()));
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = PrepareFuzzing();
  static_cast<void>(prepared);
  MemoryPlatform os;
  os.Serve(kArchive, AsBytes(data, size));
  volatile std::uint32_t sink = 0;
  try {
    PodFile archive(os);
    archive.Open(GetSimulatorDirectory() + kArchive);
    std::vector<std::string> names;
    sink = ReadEveryEntry(archive, names);
    names.emplace_back("DATABASE\\NOT-THERE.DBD");
    int lookups = 0;
    for (const std::string& name : names) {
      if (++lookups > kMaxLookups) break;
      const PodEntry entry = archive.FindEntry(name);
      sink = Touch({entry.GetData(), entry.GetSize()}, sink);
    }

    // The same through the search list, as the merge finds its files.
    OpenPod(kArchive, os);
    FileImage image(os);
    lookups = 0;
    for (const std::string& name : names) {
      if (++lookups > kMaxLookups) break;
      try {
        FindFile(name, image, FileSource::kArchivesOnly, os);
        sink = Touch(image.Bytes(), sink);
      } catch (const LocatedException&) {
        // A name that is not there, or that upper case turns into another name.
      }
    }
  } catch (const LocatedException&) {
    // A refused archive: what the harness looks for is a crash or a read outside the input.
  }
  CloseAllPods();
  return 0;
}
