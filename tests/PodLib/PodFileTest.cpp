/*
 * Opens small POD2 and POD3 archives from a temporary directory and checks what PodFile reads from
 * them, finds in them and refuses. Two builders lay the same pair of files out in both formats,
 * and tests patch single fields of those bytes with Put32 before writing them to disk. Refusals
 * are seen through RaisedCode and RaisedMessage, each of which runs Open afresh, and then the
 * archive must read as closed. The offsets in the constants and tables follow from the exact bytes
 * of the builders, so a longer name or content there shifts the numbers used further down.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "PodLib/PodFile.h"
#include "common/ErrorCodes.h"
#include "platform/Platform.h"
#include "tests/PodLib/PodFixtures.h"
#include "common/DivertedMessages.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Takes the size from the entry, so zero bytes in the data would be kept. A null pointer must be
// caught first, because std::string may not be built from one.
std::string AsText(const std::byte* data, std::uint32_t size) {
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// Folds a to z by range instead of calling toupper, so the result does not depend on the locale
// and bytes above 0x7F stay as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Two entries, DATABASE\AIRPORT.DBD ("HELLO", stamp 86400) and DATABASE\AIRPORT.DBT ("abc",
// stamp -1). POD2: header 0..96, directory 96..136, names 136..178, data 178..186.
constexpr std::size_t kPod2Entry0 = 96;
// One directory entry is 20 bytes: name offset at +0, size at +4, data offset at +8, time stamp at
// +12 and a last field at +16. The second therefore starts at 96 + 20.
constexpr std::size_t kPod2Entry1 = 116;
// Name offsets count from the start of the name table: the first name has 20 characters and a
// terminator, so the second begins at 21. Data offsets count from the start of the file: 178 + 5 =
// 183.
Bytes TwoEntryPod2() {
  // clang-format off
  return ByteBuilder()
      .Raw("POD2").U32(0).Text("Two entries", 80).U32(2).U32(0)
      .U32(0).U32(5).U32(178).I32(86400).U32(0)
      .U32(21).U32(3).U32(183).I32(-1).U32(0)
      .Raw("DATABASE\\AIRPORT.DBD").U8(0).Raw("DATABASE\\AIRPORT.DBT").U8(0)
      .Raw("HELLO").Raw("abc")
      .Get();
  // clang-format on
}

// The same two files as POD3: header 0..288 (directory offset 296 at 264), data 288..296,
// directory 296..336, names 336..378.
constexpr std::size_t kPod3DirectoryStart = 264;
// Equals the directory offset stored at 264; the two must change together.
constexpr std::size_t kPod3Entry0 = 296;
constexpr std::size_t kPod3Entry1 = 316;
Bytes TwoEntryPod3() {
  // clang-format off
  return ByteBuilder()
      .Raw("POD3").U32(0).Text("Two entries", 80).U32(2).U32(0)
      .U32(1000).U32(1000).Text("Author", 80).Text("Copyright", 80)
      .U32(296).U32(0).U32(42).U32(0).U32(0xFFFF'FFFF).U32(0)
      .Raw("HELLO").Raw("abc")
      .U32(0).U32(5).U32(288).I32(86400).U32(0)
      .U32(21).U32(3).U32(293).I32(-1).U32(0)
      .Raw("DATABASE\\AIRPORT.DBD").U8(0).Raw("DATABASE\\AIRPORT.DBT").U8(0)
      .Get();
  // clang-format on
}

// Overwrites a field in little-endian order, lowest byte first: 339, which is 0x153, is stored as
// 53 01 00 00. The checked at() throws if a wrong offset would write outside the archive.
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
}

// Holds a builder rather than finished bytes, so a test gets a new copy it may cut or patch
// without affecting the next.
struct Version {
  const char* what;
  Bytes (*make)();
  int version;
};
const Version kVersions[] = {{"POD2", TwoEntryPod2, 2}, {"POD3", TwoEntryPod3, 3}};

TEST(PodFileTest, ReadsEntriesOfBothVersions) {
  for (const Version& version : kVersions) {
    SCOPED_TRACE(version.what);
    const TempDir dir;
    const std::string path = dir.Write("system/Archive.pod", version.make());
    PodFile archive;
    EXPECT_EQ(archive.Open(path), 0);
    EXPECT_EQ(archive.GetVersion(), version.version);
    // The archive's name is the whole path with its ASCII letters in upper case, not the spelling
    // on disk.
    EXPECT_EQ(archive.GetName(), UpperAscii(path));
    EXPECT_EQ(archive.GetDescription(), "Two entries");
    // Stops here on a wrong count, since the entries below would then be out of range.
    ASSERT_EQ(archive.GetCount(), 2);

    const PodEntry first = archive.GetEntry(0);
    EXPECT_EQ(first.GetName(), "DATABASE\\AIRPORT.DBD");
    EXPECT_EQ(AsText(first.GetData(), first.GetSize()), "HELLO");
    EXPECT_EQ(first.GetTimeStamp(), 86400);
    const PodEntry second = archive.GetEntry(1);
    EXPECT_EQ(second.GetName(), "DATABASE\\AIRPORT.DBT");
    EXPECT_EQ(AsText(second.GetData(), second.GetSize()), "abc");
    // Stamps are signed: the stored 0xFFFFFFFF has to come back as -1.
    EXPECT_EQ(second.GetTimeStamp(), -1);
  }
}

TEST(PodFileTest, FindEntryIgnoresTheCaseOfAsciiLettersOnly) {
  const TempDir dir;
  // The hex escape in the third name ends at the dot. A letter from A to F or a digit right after
  // it would be read as part of the escape.
  const std::string path = dir.Write("a.pod", Pod2Archive({{"DATABASE\\AIRPORT.DBD", "upper", 1},
                                                           {"database\\navaid.dbd", "lower", 2},
                                                           {"CAF\xC9.DBT", "latin", 3},
                                                           {"ITEM{1}.DBD", "braces", 5},
                                                           {"DATABASE\\AIRPORT.DBD", "second copy", 4}}));
  PodFile archive;
  archive.Open(path);
  struct Lookup {
    const char* name;
    const char* content;  // nullptr: not found
  };
  // Several misses are near ones. The bytes C9 and E9, like { and [, differ by 0x20, exactly as
  // upper and lower case letters do, so a fold that merely masked that bit would match them
  // wrongly. A name one character longer, or one without its extension, must not match either: the
  // whole name counts.
  const Lookup kLookups[] = {
      {"DATABASE\\AIRPORT.DBD", "upper"},  // the first of two equal names wins
      {"database\\airport.dbd", "upper"},
      {"DATABASE\\NAVAID.DBD", "lower"},
      {"caf\xC9.dbt", "latin"},
      {"CAF\xE9.DBT", nullptr},  // only A to Z fold; other bytes must match exactly
      {"item{1}.dbd", "braces"},
      {"ITEM[1].DBD", nullptr},
      {"DATABASE\\AIRPORT", nullptr},
      {"DATABASE\\AIRPORT.DBDX", nullptr},
      {"", nullptr},
  };
  for (const Lookup& lookup : kLookups) {
    SCOPED_TRACE(lookup.name);
    const PodEntry entry = archive.FindEntry(lookup.name);
    if (lookup.content == nullptr) {
      EXPECT_TRUE(entry.IsEmpty());
    } else {
      ASSERT_FALSE(entry.IsEmpty());
      EXPECT_EQ(AsText(entry.GetData(), entry.GetSize()), lookup.content);
    }
  }
}

// FindEntry and GetName reach names by different routes. The search matches the first name in the
// table and so returns entry 0 with "HELLO", while GetName on that entry follows its patched
// offset 21 and gives the second name.
TEST(PodFileTest, FindEntryTakesTheIthNameOfTheTableForTheIthEntry) {
  // The entries' name offsets are crossed; the walk of the table does not use them.
  Bytes bytes = TwoEntryPod2();
  Put32(bytes, kPod2Entry0, 21);
  Put32(bytes, kPod2Entry1, 0);
  const TempDir dir;
  PodFile archive;
  archive.Open(dir.Write("a.pod", bytes));
  const PodEntry entry = archive.FindEntry("DATABASE\\AIRPORT.DBD");
  EXPECT_EQ(AsText(entry.GetData(), entry.GetSize()), "HELLO");
  EXPECT_EQ(entry.GetName(), "DATABASE\\AIRPORT.DBT");
}

TEST(PodFileTest, EmptyArchiveAndOutOfRangeIndexesGiveEmptyEntries) {
  const TempDir dir;
  PodFile archive;
  archive.Open(dir.Write("empty.pod", Pod3Archive({})));
  EXPECT_EQ(archive.GetCount(), 0);
  EXPECT_TRUE(archive.FindEntry("DATABASE\\AIRPORT.DBD").IsEmpty());

  PodFile full;
  full.Open(dir.Write("full.pod", TwoEntryPod2()));
  // Points to the archive, so that listing the probes copies no PodFile.
  struct Probe {
    const PodFile* archive;
    int index;
  };
  // Index 0 is already out of range in the empty archive, and 2 is the first bad one in the full
  // archive. The extreme values would expose a check that does arithmetic on the index.
  for (const Probe probe : {Probe{&archive, 0}, Probe{&full, -1}, Probe{&full, 2}, Probe{&full, INT_MAX},
                            Probe{&full, INT_MIN}}) {
    SCOPED_TRACE(probe.index);
    // Declared inside the loop so that each probe is compared with its own output and exactly one
    // message is expected.
    const DivertedMessages messages;
    const PodEntry entry = probe.archive->GetEntry(probe.index);
    EXPECT_EQ(messages.Text(), "Invalid index\n");
    EXPECT_TRUE(entry.IsEmpty());
    EXPECT_EQ(entry.GetData(), nullptr);
    EXPECT_EQ(entry.GetSize(), 0u);
    EXPECT_EQ(entry.GetTimeStamp(), 0);
    EXPECT_EQ(entry.GetName(), "");
  }
  const DivertedMessages messages;
  EXPECT_FALSE(full.GetEntry(1).IsEmpty());
  EXPECT_EQ(messages.Text(), "");
}

// An archive never opened and one closed after use must look alike: zero count, empty name and
// failed searches rather than errors.
TEST(PodFileTest, ClosedArchiveHasNothing) {
  PodFile archive;
  EXPECT_EQ(archive.GetCount(), 0);
  EXPECT_EQ(archive.GetVersion(), 0);
  EXPECT_EQ(archive.GetName(), "");
  EXPECT_EQ(archive.GetDescription(), "");
  EXPECT_TRUE(archive.FindEntry("X").IsEmpty());

  const TempDir dir;
  archive.Open(dir.Write("a.pod", TwoEntryPod3()));
  archive.Close();
  EXPECT_EQ(archive.GetCount(), 0);
  EXPECT_EQ(archive.GetName(), "");
  EXPECT_TRUE(archive.FindEntry("DATABASE\\AIRPORT.DBD").IsEmpty());
}

TEST(PodFileTest, CopyKeepsTheArchiveMappedAfterTheOriginalCloses) {
  const TempDir dir;
  const std::string path = dir.Write("a.pod", TwoEntryPod2());
  // Declared before the archives, and so destroyed after them, because they unmap through it.
  FaultyPlatform os;
  PodFile original(os);
  original.Open(path);
  PodFile copy = original;
  original.Close();
  // The copy shares the mapping, so closing the original must not unmap it. The count reaches one
  // when the last holder closes, which also shows that the file was not mapped a second time.
  EXPECT_EQ(os.Unmaps(), 0);
  const PodEntry entry = copy.FindEntry("database\\airport.dbt");
  EXPECT_EQ(AsText(entry.GetData(), entry.GetSize()), "abc");
  EXPECT_EQ(copy.GetName(), UpperAscii(path));
  copy.Close();
  EXPECT_EQ(os.Unmaps(), 1);
}

// Covers wrong signatures and files too short to hold the four bytes of one. Both give the
// signature error, not the one for damage.
TEST(PodFileTest, RefusesFilesWithoutASignature) {
  Bytes pod1 = TwoEntryPod2();
  pod1[3] = std::byte{'1'};
  Bytes lowerCase = TwoEntryPod2();
  lowerCase[0] = std::byte{'p'};
  const struct {
    const char* what;
    Bytes bytes;
  } kCases[] = {
      {"POD1", pod1},
      {"lower-case signature", lowerCase},
      {"four other bytes", ToBytes("ABCD and more")},
      {"three bytes", ToBytes("POD")},
      {"one byte", ToBytes("P")},
  };
  const TempDir dir;
  const std::string good = dir.Write("good.pod", TwoEntryPod2());
  for (const auto& bad : kCases) {
    SCOPED_TRACE(bad.what);
    const std::string path = dir.Write("bad.pod", bad.bytes);
    PodFile archive;
    // Opens a good archive first, so the empty values checked below prove that a failed Open also
    // drops what was open before.
    archive.Open(good);
    EXPECT_EQ(RaisedCode([&] { archive.Open(path); }), errors::kInvalidSignature);
    EXPECT_EQ(RaisedMessage([&] { archive.Open(path); }), "Invalid signature (not a POD?)\n");
    EXPECT_EQ(archive.GetVersion(), 0);
    EXPECT_EQ(archive.GetCount(), 0);
    EXPECT_EQ(archive.GetName(), "");
  }
}

// One way to break a valid archive: the builder makes it and the function patches it in place. The
// lambdas in the table capture nothing, which lets them convert to plain function pointers.
struct Damage {
  const char* what;
  Bytes (*make)();
  void (*apply)(Bytes& archive);
};
// Many values miss by one. A POD3 directory at 339 ends at 339 + 40 = 379, past the 378 bytes of
// the file; at 338 it just fits, but leaves no room for the 42 bytes of names. Name offset 42 is
// the first outside the table. Others catch 32-bit arithmetic: with 0xFFFFFFFF entries, 96 + 20 *
// count wraps round to 76, which looks as if it fits.
const Damage kDamages[] = {
    {"POD2 shorter than its header", TwoEntryPod2, [](Bytes& a) { a.resize(95); }},
    {"POD3 shorter than its header", TwoEntryPod3, [](Bytes& a) { a.resize(287); }},
    {"entry count huge", TwoEntryPod2, [](Bytes& a) { Put32(a, 88, 0xFFFF'FFFF); }},
    {"entry count huge (POD3)", TwoEntryPod3, [](Bytes& a) { Put32(a, 88, 0x1000'0000); }},
    {"directory past the end", TwoEntryPod3, [](Bytes& a) { Put32(a, kPod3DirectoryStart, 339); }},
    {"directory offset beyond the file", TwoEntryPod3,
     [](Bytes& a) { Put32(a, kPod3DirectoryStart, 0xFFFF'FFF0); }},
    {"name table past the end", TwoEntryPod3, [](Bytes& a) { Put32(a, kPod3DirectoryStart, 338); }},
    {"name offset just outside the table", TwoEntryPod2, [](Bytes& a) { Put32(a, kPod2Entry1, 42); }},
    {"name offset far outside", TwoEntryPod3, [](Bytes& a) { Put32(a, kPod3Entry0, 0xFFFF'FFFF); }},
    {"data one byte past the end", TwoEntryPod2, [](Bytes& a) { Put32(a, kPod2Entry1 + 4, 4); }},
    {"data offset at the end", TwoEntryPod3, [](Bytes& a) { Put32(a, kPod3Entry0 + 8, 378); }},
    {"data range wraps in 32 bits", TwoEntryPod2,
     [](Bytes& a) {
       // Offset 0xFFFFFFFF plus size 2 is 1 in 32 bits, so a range check made in that width would
       // let this entry pass.
       Put32(a, kPod2Entry0 + 8, 0xFFFF'FFFF);
       Put32(a, kPod2Entry0 + 4, 2);
     }},
    {"data size huge", TwoEntryPod3, [](Bytes& a) { Put32(a, kPod3Entry1 + 4, 0xFFFF'FFFF); }},
    {"last name unterminated", TwoEntryPod3, [](Bytes& a) { a.back() = std::byte{'X'}; }},
    {"names unterminated up to the end", TwoEntryPod2,
     [](Bytes& a) {
       // Both terminators are overwritten, at 136 + 20 and 136 + 41. The data behind them are
       // letters, so no zero byte is left from the name table to the end of the file.
       a[156] = std::byte{'X'};
       a[177] = std::byte{'X'};
     }},
};

TEST(PodFileTest, RefusesDamagedArchives) {
  const TempDir dir;
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    Bytes bytes = damage.make();
    damage.apply(bytes);
    const std::string path = dir.Write("damaged.pod", bytes);
    PodFile archive;
    // The patches leave the signature alone, so the error must be damage. The message gives the
    // path as it was passed in, not in upper case.
    EXPECT_EQ(RaisedCode([&] { archive.Open(path); }), errors::kDamagedArchive);
    EXPECT_EQ(RaisedMessage([&] { archive.Open(path); }), "Damaged archive " + path);
    EXPECT_EQ(archive.GetCount(), 0);
    EXPECT_EQ(archive.GetVersion(), 0);
  }
}

// The counterpart of the damage table: values on the last valid position must open, so that the
// checks are not one too strict. Offset 41 is the final terminator of the 42-byte name table and
// reads as an empty name.
TEST(PodFileTest, AcceptsRangesThatJustFit) {
  const struct {
    const char* what;
    Bytes (*make)();
    void (*apply)(Bytes& archive);
    void (*check)(const PodFile& archive);
  } kCases[] = {
      {"name offset on the table's last terminator", TwoEntryPod2,
       [](Bytes& a) { Put32(a, kPod2Entry1, 41); },
       [](const PodFile& archive) { EXPECT_EQ(archive.GetEntry(1).GetName(), ""); }},
      {"empty entry at the very end", TwoEntryPod3,
       [](Bytes& a) {
         // Size 0 at offset 378, the length of the file, covers no bytes and is valid. The entry
         // found has size 0 but is not IsEmpty, which is kept for "no such entry".
         Put32(a, kPod3Entry1 + 4, 0);
         Put32(a, kPod3Entry1 + 8, 378);
       },
       [](const PodFile& archive) {
         const PodEntry entry = archive.FindEntry("DATABASE\\AIRPORT.DBT");
         EXPECT_EQ(entry.GetSize(), 0u);
         EXPECT_FALSE(entry.IsEmpty());
       }},
      {"POD2 with no entries and nothing after the header", TwoEntryPod2,
       [](Bytes& a) {
         Put32(a, 88, 0);
         a.resize(96);
       },
       [](const PodFile& archive) { EXPECT_EQ(archive.GetCount(), 0); }},
  };
  const TempDir dir;
  for (const auto& accepted : kCases) {
    SCOPED_TRACE(accepted.what);
    Bytes bytes = accepted.make();
    accepted.apply(bytes);
    PodFile archive;
    const std::string path = dir.Write("fits.pod", bytes);
    // Must stop on failure, because the check that follows needs an open archive.
    ASSERT_EQ(RaisedCode([&] { archive.Open(path); }), 0u);
    accepted.check(archive);
  }
}

// Cuts both archives to each shorter length, so any field, name or data byte lost at the end has
// to be noticed.
TEST(PodFileTest, EveryTruncationIsRefused) {
  const TempDir dir;
  for (const Version& version : kVersions) {
    const Bytes whole = version.make();
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(testing::Message() << version.what << " cut to " << length);
      const std::string path = dir.Write("cut.pod", Bytes(whole.begin(), whole.begin() + length));
      // The expected error depends on how far reading can get: an empty file fails in the
      // platform, one to three bytes cannot hold a signature, and from four bytes on the signature
      // is right but the rest is incomplete.
      std::uint32_t expected = errors::kDamagedArchive;
      if (length == 0)
        expected = platform::kErrorFileInvalid;
      else if (length < 4)
        expected = errors::kInvalidSignature;
      PodFile archive;
      EXPECT_EQ(RaisedCode([&] { archive.Open(path); }), expected);
      EXPECT_EQ(archive.GetCount(), 0);
    }
    // The uncut bytes must open, which shows that the refusals above come from the cut.
    PodFile archive;
    EXPECT_EQ(RaisedCode([&] { archive.Open(dir.Write("whole.pod", whole)); }), 0u);
  }
}

// A file that cannot be opened gives the platform's own code, not one of the archive errors.
TEST(PodFileTest, MissingArchiveRaisesTheSystemCode) {
  const TempDir dir;
  PodFile archive;
  const std::string path = dir / "missing.pod";
  EXPECT_EQ(RaisedCode([&] { archive.Open(path); }), platform::kErrorFileNotFound);
  EXPECT_EQ(RaisedMessage([&] { archive.Open(path); }), "Unable to open " + path);
  EXPECT_EQ(archive.GetVersion(), 0);
}

}  // namespace
