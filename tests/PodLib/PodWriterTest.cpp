/*
 * Writes small archives and checks them byte for byte against a hand-laid expectation, or by
 * opening them again with the reader. A test picks the format with InitPod2 or InitPod3, adds its
 * images if it has some, and calls Write last. The fixture provides a temporary folder and makes
 * it the simulator directory. The later tests make Write fail, through a missing folder, oversized
 * lengths or a platform that fails on demand, and check the error raised and what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/PodFile.h"
#include "PodLib/PodList.h"
#include "PodLib/PodWriter.h"
#include "PodLib/SimulatorDirectory.h"
#include "platform/Platform.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Null data reads as an empty string, so an empty entry compares equal whether or not its data
// pointer is null.
std::string Text(const std::byte* data, std::uint32_t size) {
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// The image gets only a pointer and a length, so pass a named string that lives on, not a
// temporary.
FileImage Attached(const std::string& bytes, const std::string& name, std::int32_t timeStamp) {
  FileImage image;
  image.Attach(reinterpret_cast<const std::byte*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
               name, timeStamp);
  return image;
}

class PodWriterTest : public testing::Test {
 protected:
  // The simulator directory is process-wide and survives a test, so it is set anew each time,
  // after closing pods that an earlier test may have left open.
  void SetUp() override {
    CloseAllPods();
    FindSimulatorDirectory(simulator_.Path().string().c_str());
  }

  TempDir simulator_;
  // Bytes of attached images; they outlive every writer of a test.
  const std::string airportBytes_ = "ay!!";
  const std::string templateBytes_ = "bee";
  const std::string empty_;
};

// The header takes 288 bytes, so "ay!!" lies at 288, "bee" at 292 and the directory at 288 + 4 + 3
// = 295. Two names of 14 characters, each with a NUL, make the 30 bytes of the name table, and the
// second name starts at 15.
TEST_F(PodWriterTest, LaysOutPod3AsHeaderDataDirectoryNames) {
  PodWriter writer;
  writer.InitPod3("Desc", 1000, 2000, "Author", "Copyright");
  // AddFile returns the position in the order of adding, but the written entries are sorted by
  // name, so B is number 0 here and second in the archive. The image is a temporary that is gone
  // before Write runs.
  EXPECT_EQ(writer.AddFile(Attached(templateBytes_, "DATABASE\\B.DBT", 7)), 0);
  EXPECT_EQ(writer.AddFile(Attached(airportBytes_, "DATABASE\\A.DBD", -3)), 1);
  const std::string path = simulator_ / "OUT.POD";
  writer.Write(path);
  // clang-format off
  const Bytes expected = ByteBuilder()
                             .Raw("POD3").U32(0).Text("Desc", 80).U32(2).U32(0)
                             .U32(1000).U32(2000).Text("Author", 80).Text("Copyright", 80)
                             .U32(295).U32(0).U32(30).U32(0).U32(0xFFFF'FFFF).U32(0)
                             .Raw("ay!!").Raw("bee")
                             .U32(0).U32(4).U32(288).I32(-3).U32(0)
                             .U32(15).U32(3).U32(292).I32(7).U32(0)
                             .Raw("DATABASE\\A.DBD").U8(0).Raw("DATABASE\\B.DBT").U8(0)
                             .Get();
  // clang-format on
  EXPECT_EQ(ReadFileBytes(path), expected);
}

// The data comes last here, so its offsets depend on both tables: 96 bytes of header, 2 * 20 of
// directory and 30 of names put "ay!!" at 166 and "bee" at 170.
TEST_F(PodWriterTest, LaysOutPod2AsHeaderDirectoryNamesData) {
  PodWriter writer;
  writer.InitPod2("Desc");
  writer.AddFile(Attached(templateBytes_, "DATABASE\\B.DBT", 7));
  writer.AddFile(Attached(airportBytes_, "DATABASE\\A.DBD", -3));
  const std::string path = simulator_ / "OUT.POD";
  writer.Write(path);
  // clang-format off
  const Bytes expected = ByteBuilder()
                             .Raw("POD2").U32(0).Text("Desc", 80).U32(2).U32(0)
                             .U32(0).U32(4).U32(166).I32(-3).U32(0)
                             .U32(15).U32(3).U32(170).I32(7).U32(0)
                             .Raw("DATABASE\\A.DBD").U8(0).Raw("DATABASE\\B.DBT").U8(0)
                             .Raw("ay!!").Raw("bee")
                             .Get();
  // clang-format on
  EXPECT_EQ(ReadFileBytes(path), expected);
}

// Without entries the directory offset of a POD3 still points just past the header, to 288, which
// is also the file's size. A POD2 ends after its 96 bytes.
TEST_F(PodWriterTest, EmptyArchivesAreJustTheHeader) {
  PodWriter pod3;
  pod3.InitPod3("Nothing", 1, 2, "A", "C");
  pod3.Write(simulator_ / "EMPTY3.POD");
  EXPECT_EQ(ReadFileBytes(simulator_ / "EMPTY3.POD"),
            // clang-format off
            ByteBuilder()
                .Raw("POD3").U32(0).Text("Nothing", 80).U32(0).U32(0)
                .U32(1).U32(2).Text("A", 80).Text("C", 80)
                .U32(288).U32(0).U32(0).U32(0).U32(0xFFFF'FFFF).U32(0)
                .Get());
  // clang-format on

  PodWriter pod2;
  pod2.InitPod2("Nothing");
  pod2.Write(simulator_ / "EMPTY2.POD");
  EXPECT_EQ(ReadFileBytes(simulator_ / "EMPTY2.POD"),
            ByteBuilder().Raw("POD2").U32(0).Text("Nothing", 80).U32(0).U32(0).Get());
}

// A text may fill all but one byte of its 80-byte field: lengths 100 and 80 are cut, while 79 just
// fits and stays whole.
TEST_F(PodWriterTest, CutsHeaderTextsTo79Characters) {
  const std::string description(100, 'D'), author(80, 'A'), copyright(79, 'C');
  PodWriter writer;
  writer.InitPod3(description, 0, 0, author, copyright);
  writer.Write(simulator_ / "LONG.POD");
  const Bytes bytes = ReadFileBytes(simulator_ / "LONG.POD");
  // Must hold before the slices below are taken: the last one reaches to 184 + 80 = 264, past the
  // end of a shorter file.
  ASSERT_EQ(bytes.size(), 288u);
  const auto field = [&](std::size_t offset) {
    return Bytes(bytes.begin() + offset, bytes.begin() + offset + 80);
  };
  EXPECT_EQ(field(8), ByteBuilder().Text(std::string(79, 'D'), 80).Get());
  EXPECT_EQ(field(104), ByteBuilder().Text(std::string(79, 'A'), 80).Get());
  EXPECT_EQ(field(184), ByteBuilder().Text(std::string(79, 'C'), 80).Get());
}

// The order is that of unsigned bytes, not of an alphabet: "Z" (0x5A) comes before "a" (0x61), and
// "\xE9" comes last, where a comparison of signed chars would put it first.
TEST_F(PodWriterTest, SortsEntriesByPlainByteComparison) {
  const std::string bytes = "x";
  const std::vector<std::string> added = {
      "DATABASE\\AIRPORT.DBT", "DATABASE\\AIRPORT.DBD", "a", "\xE9", "DATABASE\\AIRPORT.DBI", "Z"};
  const std::vector<std::string> sorted = {
      "DATABASE\\AIRPORT.DBD", "DATABASE\\AIRPORT.DBI", "DATABASE\\AIRPORT.DBT", "Z", "a", "\xE9"};
  PodWriter writer;
  writer.InitPod2("Sorted");
  for (const std::string& name : added) writer.AddFile(Attached(bytes, name, 0));
  writer.Write(simulator_ / "SORTED.POD");
  PodFile archive;
  archive.Open(simulator_ / "SORTED.POD");
  std::vector<std::string> names;
  for (int index = 0; index < archive.GetCount(); ++index)
    names.emplace_back(archive.GetEntry(index).GetName());
  EXPECT_EQ(names, sorted);
}

TEST_F(PodWriterTest, ArchivesReadBackWithEveryFileUnchanged) {
  simulator_.Write("Database/airport.dbd", "airport records");
  simulator_.Write("Database/airport.dbt", "template text");
  simulator_.Write("Database/empty.dbi", "");
  // Both rounds write to the same path, so the POD3 round also replaces the archive of the POD2
  // round.
  for (const int version : {2, 3}) {
    SCOPED_TRACE(version);
    FileImage airport, airportTemplate;
    // The file was created as Database/airport.dbd, so this open must succeed despite the other
    // letter case and the backslash, even where file names are case-sensitive.
    airport.Open(GetSimulatorDirectory() + "DATABASE\\AIRPORT.DBD");
    airportTemplate.Open(GetSimulatorDirectory() + "DATABASE\\AIRPORT.DBT");
    // Two images come from disk and two from memory; among the latter are a negative time stamp
    // and a file of length zero.
    const std::vector<FileImage> images = {airport, airportTemplate,
                                           Attached(templateBytes_, "SYSTEM\\OLD.DAT", -86400),
                                           Attached(empty_, "DATABASE\\EMPTY.DBI", 5)};
    PodWriter writer;
    if (version == 2)
      writer.InitPod2("Round trip");
    else
      writer.InitPod3("Round trip", 1000, 1000, "Generated by Kalvoreth", "No Copyright");
    for (const FileImage& image : images) writer.AddFile(image);
    const std::string path = simulator_ / "ROUND.POD";
    writer.Write(path);

    PodFile archive;
    archive.Open(path);
    EXPECT_EQ(archive.GetVersion(), version);
    ASSERT_EQ(archive.GetCount(), static_cast<int>(images.size()));
    for (const FileImage& image : images) {
      SCOPED_TRACE(image.GetName());
      // Looked up by name, because the archive's sorted order differs from the order of images.
      const PodEntry entry = archive.FindEntry(image.GetName());
      ASSERT_FALSE(entry.IsEmpty());
      EXPECT_EQ(entry.GetName(), image.GetName());
      EXPECT_EQ(entry.GetSize(), image.Length());
      EXPECT_EQ(Text(entry.GetData(), entry.GetSize()), Text(image.Data(), image.Length()));
      EXPECT_EQ(entry.GetTimeStamp(), image.TimeStamp());
    }
  }
}

TEST_F(PodWriterTest, ReplacesAnExistingFileAndLeavesNoTemporary) {
  const std::string path =
      simulator_.Write("System/AIRPORT.TMP", "an older archive that is longer than the new one");
  PodWriter writer;
  writer.InitPod2("New");
  writer.AddFile(Attached(airportBytes_, "DATABASE\\A.DBD", 1));
  writer.Write(path);
  PodFile archive;
  archive.Open(path);
  EXPECT_EQ(archive.GetCount(), 1);
  // Listing the whole folder catches a leftover temporary under whatever name. The archive's own
  // name ends in .TMP, and it must still be the one file that remains.
  EXPECT_EQ(EntriesOf(simulator_.Path() / "System"), std::vector<std::string>{"AIRPORT.TMP"});
}

TEST_F(PodWriterTest, CreateFailureRaisesUnableToOpen) {
  PodWriter writer;
  writer.InitPod3("Desc", 0, 0, "", "");
  const std::string path = simulator_ / "MISSING/NEW.POD";
  // Write runs again for the message check, so a failed attempt must leave the writer able to fail
  // the same way a second time.
  EXPECT_EQ(RaisedCode([&] { writer.Write(path); }), platform::kErrorPathNotFound);
  EXPECT_EQ(RaisedMessage([&] { writer.Write(path); }), "Unable to open " + path);
}

TEST_F(PodWriterTest, RefusesAnArchiveBeyondTheFormatsOffsets) {
  // Lengths only: the check comes before any byte is read, so the data need not be there.
  const std::byte anything{0};
  FileImage huge;
  // Each size fits in 32 bits, but 0x80000000 + 0x7FFFFFFF is already 0xFFFFFFFF, and header,
  // directory and names push the end of the archive beyond that.
  huge.Attach(&anything, 0x8000'0000, "A", 0);
  PodWriter writer;
  writer.InitPod2("Huge");
  writer.AddFile(huge);
  huge.Attach(&anything, 0x7FFF'FFFF, "B", 0);
  writer.AddFile(huge);
  const std::string path = simulator_ / "HUGE.POD";
  EXPECT_EQ(RaisedCode([&] { writer.Write(path); }), platform::kErrorFileTooLarge);
  EXPECT_EQ(RaisedMessage([&] { writer.Write(path); }), "Unable to write to " + path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Fails each platform call in turn, once and from then on: the archive under its real name is
// always the old one or the complete new one.
TEST_F(PodWriterTest, AnyFailedCallLeavesTheOldArchiveOrTheWholeNewOne) {
  const Bytes oldArchive = ToBytes("the old archive");
  for (const int version : {2, 3}) {
    for (const bool persistent : {false, true}) {
      // n selects the platform call that fails. The loop has no bound of its own: it ends with the
      // first run that finishes before reaching its nth call.
      for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message()
                     << "POD" << version << ", call " << n << (persistent ? " onwards" : " only"));
        // A new folder for each run, so that a temporary left by one run cannot show up in the
        // listing of the next.
        const TempDir box;
        const std::string path = box.Write("AIRPORT.POD", oldArchive);
        FaultyPlatform os;
        os.FailAt(n, platform::kErrorDiskFull, persistent);
        PodWriter writer(os);
        if (version == 2)
          writer.InitPod2("Airport database");
        else
          writer.InitPod3("Airport database", 1000, 1000, "Generated by Kalvoreth", "No Copyright");
        writer.AddFile(Attached(airportBytes_, "DATABASE\\AIRPORT.DBD", 1));
        writer.AddFile(Attached(templateBytes_, "DATABASE\\AIRPORT.DBT", 2));
        const std::uint32_t code = RaisedCode([&] { writer.Write(path); });
        // No fault was met, so this run made fewer than n calls: every call has had its turn, and
        // the write must have succeeded.
        if (!os.Fired()) {
          EXPECT_EQ(code, 0u);
          PodFile archive;
          archive.Open(path);
          EXPECT_EQ(archive.GetCount(), 2);
          break;
        }
        EXPECT_EQ(code, platform::kErrorDiskFull);
        // Only the directory flush comes after the move into place.
        if (os.FirstFailed() == FaultyPlatform::kFlushDirectory) {
          // The new archive already bears the real name at this point, so it must open although
          // Write raised an error.
          EXPECT_EQ(RaisedCode([&] { PodFile().Open(path); }), 0u);
        } else {
          EXPECT_EQ(ReadFileBytes(path), oldArchive);
        }
        // When the failures go on, removing the temporary can fail as well, so a leftover is
        // accepted in that case.
        if (!persistent) {
          EXPECT_EQ(EntriesOf(box.Path()), std::vector<std::string>{"AIRPORT.POD"});
        }
        // Stops the test should the fault still fire at call 50, instead of looping on.
        ASSERT_LT(n, 50);
      }
    }
  }
}

}  // namespace
