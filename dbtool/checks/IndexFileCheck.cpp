#include "dbtool/checks/IndexFileCheck.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <vector>

#include "DbLib/DbiFormat.h"
#include "DbLib/IndexFileReader.h"
#include "DbLib/ZelDbdHeader.h"
#include "common/FormatText.h"
#include "dbtool/text/NumberText.h"

namespace {

// Entry problems listed one by one in each file; a damaged index can have one per entry.
constexpr std::int64_t kListedEntryProblems = 10;

// Returns the text up to the first zero byte, quoted, with bytes outside printable ASCII as
// \xNN so that a message stays one readable line of plain text.
std::string Quoted(std::span<const std::byte> bytes) {
  std::string text = "\"";
  for (const std::byte byte : bytes) {
    const auto c = std::to_integer<unsigned char>(byte);
    if (c == 0) break;
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      text += FormatText("\\x%02X", c);
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

// The key description of an index header: name, type and width.
struct KeyDescription {
  std::string name;
  char type = 0;
  std::uint32_t width = 0;

  explicit KeyDescription(const IndexFileReader& file)
      : name(Quoted(file.KeyName())), type(file.KeyType()), width(file.KeyWidth()) {}
  bool operator==(const KeyDescription&) const = default;
  std::string Text() const {
    return FormatText("%s, type %s, width %s", name.c_str(),
                      Quoted(std::as_bytes(std::span(&type, 1))).c_str(), WithThousands(width).c_str());
  }
};

// Checks the header of `actual` against `expected`'s; returns whether the entries can be read
// as the expected file's are.
bool CheckHeader(const std::string& file, std::span<const std::byte> actualBytes,
                 const IndexFileReader& expected, Findings& findings) {
  const IndexFileReader actual(actualBytes);
  if (!actual.HoldsHeader()) {
    findings.Problem(file, FormatText("is %s bytes long, shorter than the %s-byte index header",
                                      WithThousands(static_cast<std::int64_t>(actualBytes.size())).c_str(),
                                      WithThousands(DbiFormat::kHeaderSize).c_str()));
    return false;
  }
  if (!actual.HasSignature()) {
    findings.Problem(file, "does not begin with the index signature \"indx\"");
    return false;
  }
  if (const std::uint32_t version = actual.Version(); version != DbiFormat::kVersion)
    findings.Problem(file, FormatText("has version %s; index files have version %u",
                                      WithThousands(version).c_str(), DbiFormat::kVersion));
  const KeyDescription actualKey(actual);
  const KeyDescription expectedKey(expected);
  if (!(actualKey == expectedKey))
    findings.Problem(file, FormatText("describes its key as %s; the index step makes %s",
                                      actualKey.Text().c_str(), expectedKey.Text().c_str()));
  if (actualKey.width != expectedKey.width) return false;

  const std::uint64_t entrySize = actual.EntrySize();
  const std::uint64_t keyWidth = actualKey.width;
  if (entrySize != keyWidth + DbiFormat::kRecordOffsetSize) {
    findings.Problem(file, FormatText("has entries of %s bytes; its key width %s makes %s",
                                      WithThousands(static_cast<std::int64_t>(entrySize)).c_str(),
                                      WithThousands(static_cast<std::int64_t>(keyWidth)).c_str(),
                                      WithThousands(static_cast<std::int64_t>(keyWidth + 4)).c_str()));
    return false;
  }
  const std::uint64_t count = actual.EntryCount();
  const std::uint64_t length = actual.ExpectedLength();
  if (length != actualBytes.size()) {
    findings.Problem(file,
                     FormatText("is %s bytes long; its header gives %s entries of %s bytes, which take %s",
                                WithThousands(static_cast<std::int64_t>(actualBytes.size())).c_str(),
                                WithThousands(static_cast<std::int64_t>(count)).c_str(),
                                WithThousands(static_cast<std::int64_t>(entrySize)).c_str(),
                                WithThousands(static_cast<std::int64_t>(length)).c_str()));
    return false;
  }
  return true;
}

// Adds entry problems to the findings up to the listed number, and counts the rest.
class EntryProblems {
 public:
  EntryProblems(const std::string& file, Findings& findings) : file_(file), findings_(findings) {}
  void Add(const std::string& message) {
    if (listed_ < kListedEntryProblems) {
      findings_.Problem(file_, message);
      ++listed_;
    } else {
      ++unlisted_;
    }
  }
  // Adds the line that counts the problems not listed.
  void Finish() {
    if (unlisted_ > 0)
      findings_.Problems(file_,
                         FormatText("%s more problems with its entries", WithThousands(unlisted_).c_str()),
                         unlisted_);
  }

 private:
  const std::string& file_;
  Findings& findings_;
  std::int64_t listed_ = 0;
  std::int64_t unlisted_ = 0;
};

constexpr std::int64_t kNone = -1;
// No rank or entry, in the per-record tables that hold them in 32 bits, as the files count them.
constexpr std::uint32_t kNoEntry = 0xFFFF'FFFF;

}  // namespace

void CheckIndexFile(const std::string& file, std::span<const std::byte> actual,
                    std::span<const std::byte> expected, RecordLayout records, Findings& findings) {
  const IndexFileReader wanted(expected);
  if (!CheckHeader(file, actual, wanted, findings)) return;
  const IndexFileReader found(actual);
  const std::int64_t recordsEnd = ZelDbdHeader::kSize + records.recordCount * records.recordSize;

  // The record an entry of the index the step makes now points at.
  const auto positionAt = [&](std::int64_t rank) {
    const std::int64_t position =
        (wanted.RecordOffset(rank) - std::int64_t{ZelDbdHeader::kSize}) / records.recordSize;
    assert(position >= 0 && position < records.recordCount);
    return position;
  };
  // Where each record stands in the index the step makes now: kNoEntry for a record it leaves out.
  std::vector<std::uint32_t> rankOf(static_cast<std::size_t>(records.recordCount), kNoEntry);
  for (std::uint32_t rank = 0; rank < wanted.EntryCount(); ++rank)
    rankOf[static_cast<std::size_t>(positionAt(rank))] = rank;

  EntryProblems problems(file, findings);
  // The entry of the actual file that points at each record.
  std::vector<std::uint32_t> entryOf(static_cast<std::size_t>(records.recordCount), kNoEntry);
  std::int64_t previous = kNone;  // the last entry that points at a record of this index
  for (std::uint32_t entry = 0; entry < found.EntryCount(); ++entry) {
    const std::int64_t offset = found.RecordOffset(entry);
    // Formatted only for a problem: a sound index has millions of entries.
    const auto points = [&] {
      return FormatText("entry %s points at offset %s", WithThousands(entry).c_str(),
                        WithThousands(offset).c_str());
    };
    if (offset < static_cast<std::int64_t>(ZelDbdHeader::kSize)) {
      problems.Add(points() + ", inside the database file's header");
      continue;
    }
    if (offset >= recordsEnd) {
      problems.Add(points() + FormatText(", past the last record (%s records end at offset %s)",
                                         WithThousands(records.recordCount).c_str(),
                                         WithThousands(recordsEnd).c_str()));
      continue;
    }
    const std::int64_t position = (offset - std::int64_t{ZelDbdHeader::kSize}) / records.recordSize;
    if ((offset - std::int64_t{ZelDbdHeader::kSize}) % records.recordSize != 0) {
      problems.Add(points() + FormatText(", inside record %s", WithThousands(position).c_str()));
      continue;
    }
    std::uint32_t& entryOfRecord = entryOf[static_cast<std::size_t>(position)];
    if (entryOfRecord != kNoEntry) {
      problems.Add(FormatText("entries %s and %s both point at record %s",
                              WithThousands(entryOfRecord).c_str(), WithThousands(entry).c_str(),
                              WithThousands(position).c_str()));
      continue;
    }
    entryOfRecord = entry;
    const std::uint32_t rank = rankOf[static_cast<std::size_t>(position)];
    if (rank == kNoEntry) {
      problems.Add(FormatText("entry %s points at record %s, which this index leaves out",
                              WithThousands(entry).c_str(), WithThousands(position).c_str()));
      continue;
    }
    const std::span<const std::byte> key = found.Key(entry);
    const std::span<const std::byte> recordKey = wanted.Key(rank);
    if (!std::equal(key.begin(), key.end(), recordKey.begin(), recordKey.end()))
      problems.Add(FormatText("entry %s holds the key %s, but record %s has the key %s",
                              WithThousands(entry).c_str(), Quoted(key).c_str(),
                              WithThousands(position).c_str(), Quoted(recordKey).c_str()));
    if (previous != kNone) {
      const std::int64_t previousPosition =
          (found.RecordOffset(previous) - std::int64_t{ZelDbdHeader::kSize}) / records.recordSize;
      if (rank < rankOf[static_cast<std::size_t>(previousPosition)])
        problems.Add(FormatText(
            "entry %s (record %s, key %s) is out of order: it sorts before entry %s (record %s, key %s)",
            WithThousands(entry).c_str(), WithThousands(position).c_str(), Quoted(recordKey).c_str(),
            WithThousands(previous).c_str(), WithThousands(previousPosition).c_str(),
            Quoted(wanted.Key(rankOf[static_cast<std::size_t>(previousPosition)])).c_str()));
    }
    previous = entry;
  }

  for (std::uint32_t rank = 0; rank < wanted.EntryCount(); ++rank) {
    const std::int64_t position = positionAt(rank);
    if (entryOf[static_cast<std::size_t>(position)] == kNoEntry)
      problems.Add(FormatText("record %s (key %s) has no entry", WithThousands(position).c_str(),
                              Quoted(wanted.Key(rank)).c_str()));
  }
  problems.Finish();
}
