// Pages of a file's view that the process lets go come back from the file when read again.
#include <gtest/gtest.h>

#include <cstddef>
#include <span>

#include "platform/Platform.h"
#include "platform/ReleaseReadPages.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ReleaseReadPagesTest, ReleasedPagesReadBackUnchanged) {
  // Several pages of every size a system uses, with a tail that fills no page.
  Bytes content(std::size_t{5} << 16 | 123);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::byte>(i * 131 + i / 4096);
  const TempDir dir;
  const std::string path = dir.Write("View.bin", content);
  platform::Platform& os = platform::Default();
  platform::FileView view;
  ASSERT_EQ(os.MapReadOnly(path, view), platform::kOk);
  const std::span<const std::byte> bytes(view.bytes, view.size);
  ASSERT_EQ(Bytes(bytes.begin(), bytes.end()), content);

  // Nothing, a stretch that starts and ends inside pages, then the whole view.
  for (const std::span<const std::byte> released :
       {bytes.first(0), bytes.subspan(1000, 3 * 65536 + 77), bytes}) {
    platform::ReleaseReadPages(released);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), content) << released.size() << " bytes released";
  }
  os.Unmap(view);
}

}  // namespace
