/*
 * Checks how a FileImage gets its name, holds its bytes and lets them go, both for a loose file it
 * opens and for memory it is attached to. The name depends on the process-wide simulator
 * directory, so the fixture points that at a fresh temporary directory before each test body.
 * Where the lifetime of a mapping matters, the images share a FaultyPlatform whose unmap count
 * shows when a view really ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "platform/Platform.h"
#include "tests/PodLib/PodFixtures.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Changes only a to z, whatever the locale, so other bytes in a temporary directory's path stay as
// they are.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A simulator directory of its own for each test; the search list starts empty.
class FileImageTest : public testing::Test {
 protected:
  void SetUp() override {
    CloseAllPods();
    FindSimulatorDirectory(simulator_.Path().string().c_str());
  }
  // Runs before simulator_ is destroyed, so no archive stays open past the directory's lifetime.
  void TearDown() override { CloseAllPods(); }

  TempDir simulator_;
};

TEST_F(FileImageTest, NamesAFileUnderTheSimulatorDirectoryByItsRelativeUpperCaseName) {
  simulator_.Write("Database/airport.dbd", "loose bytes");
  FileImage image;
  // Letter case and separator both differ from the name the file was written under, and the open
  // must still find it.
  EXPECT_EQ(image.Open(GetSimulatorDirectory() + "database\\Airport.DBD"), 0);
  EXPECT_EQ(image.GetName(), "DATABASE\\AIRPORT.DBD");
  EXPECT_EQ(ImageText(image), "loose bytes");
}

TEST_F(FileImageTest, NamesAFileElsewhereByItsWholeUpperCasePath) {
  const TempDir elsewhere;
  const std::string path = elsewhere.Write("Update.dex", "dex bytes");
  FileImage image;
  image.Open(path);
  EXPECT_EQ(image.GetName(), UpperAscii(path));
  EXPECT_EQ(ImageText(image), "dex bytes");
}

TEST_F(FileImageTest, CloseKeepsTheNameAndTimeStamp) {
  const std::string path = simulator_.Write("LIST.TXT", "abc");
  FileImage image;
  image.Open(path);
  const std::int32_t timeStamp = image.TimeStamp();
  image.Close();
  EXPECT_EQ(image.Data(), nullptr);
  EXPECT_EQ(image.Length(), 0u);
  EXPECT_EQ(image.GetName(), "LIST.TXT");
  EXPECT_EQ(image.TimeStamp(), timeStamp);
}

TEST_F(FileImageTest, FailedOpenLeavesNoBytes) {
  const std::string path = simulator_.Write("OLD.TXT", "old");
  FileImage image;
  // Gives the image bytes to lose: the null checks below then show that a failed open drops the
  // earlier file too.
  image.Open(path);
  const std::string missing = simulator_ / "MISSING.TXT";
  EXPECT_EQ(RaisedCode([&] { image.Open(missing); }), platform::kErrorFileNotFound);
  EXPECT_EQ(RaisedMessage([&] { image.Open(missing); }), "Unable to open " + missing);
  EXPECT_EQ(image.Data(), nullptr);
  EXPECT_EQ(image.Length(), 0u);
}

TEST_F(FileImageTest, CopiesShareTheLooseFilesMapping) {
  const std::string path = simulator_.Write("A.DBD", "kept alive");
  FaultyPlatform os;
  FileImage copy(os);
  {
    FileImage original(os);
    original.Open(path);
    copy = original;
    original.Close();
    // The copy still holds the view, so neither this close nor the end of the scope may unmap it.
    EXPECT_EQ(os.Unmaps(), 0);
  }
  EXPECT_EQ(ImageText(copy), "kept alive");
  EXPECT_EQ(copy.GetName(), "A.DBD");
  copy.Close();
  EXPECT_EQ(os.Unmaps(), 1);
}

TEST_F(FileImageTest, AttachPointsAtBytesOwnedElsewhere) {
  const std::string bytes = "inside an archive";
  FaultyPlatform os;
  FileImage image(os);
  image.Open(simulator_.Write("LOOSE.DBD", "loose"));
  image.Close();
  // Takes 6 of the 17 bytes, so the length alone ends the text at "inside"; no terminator follows
  // there.
  image.Attach(reinterpret_cast<const std::byte*>(bytes.data()), 6, "DATABASE\\X.DBD", -7);
  EXPECT_EQ(ImageText(image), "inside");
  EXPECT_EQ(image.GetName(), "DATABASE\\X.DBD");
  EXPECT_EQ(image.TimeStamp(), -7);
  image.Close();
  EXPECT_EQ(os.Unmaps(), 1);  // only the loose file's view was ever unmapped
  EXPECT_EQ(image.Data(), nullptr);
}

TEST_F(FileImageTest, ReleasingPagesKeepsEveryByteOfALooseFileAndOfAttachedMemory) {
  // Several pages, so that whole pages are let go; the attached bytes are the heap's, whose
  // pages would come back as zeros if they were ever dropped.
  std::string text(std::size_t{1} << 18, '\0');
  // Gives 'A' to 'W', never zero, so a zeroed page shows. Neighbouring pages differ as well: 4096
  // % 23 is 2, so byte 4096 is 'C' where byte 0 is 'A'.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 23);
  FileImage loose;
  loose.Open(simulator_.Write("LOOSE.DBD", text));
  std::vector<char> owned(text.begin(), text.end());
  FileImage attached;
  attached.Attach(reinterpret_cast<const std::byte*>(owned.data()), static_cast<std::uint32_t>(owned.size()),
                  "DATABASE\\X.DBD", 0);
  for (const FileImage* image : {&loose, &attached}) {
    SCOPED_TRACE(image->GetName());
    image->ReleasePages(image->Bytes());
    EXPECT_EQ(ImageText(*image), text);
  }
}

}  // namespace
