#include "dbtool/checks/DatabaseCheck.h"

#include <optional>
#include <string>

#include "DbLib/RecordFileLength.h"
#include "DbLib/ZelDb.h"
#include "DbLib/ZelDbTemplate.h"
#include "DbLib/ZelDbdHeader.h"
#include "MergeLib/IndexRebuild.h"
#include "PodLib/FileImage.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/FormatText.h"
#include "dbtool/checks/IndexFileCheck.h"
#include "dbtool/text/NumberText.h"
#include "platform/ReleaseReadPages.h"

namespace {

void NoteLooseFiles(const KnownDatabase& database, platform::Platform& os, Findings& findings) {
  for (const std::string& file : database.PackedFiles())
    if (os.Exists(FullPath(file, os)))
      findings.Note(file, "loose in DATABASE: it shadows the copy in " + database.ArchivePath());
}

// Compares the database file's length with its header's records. Returns the layout when the
// records can be read, nullopt after a problem.
std::optional<RecordLayout> CheckLength(const std::string& file, const FileImage& image, Findings& findings) {
  const std::int64_t length = image.Length();
  if (length < static_cast<std::int64_t>(ZelDbdHeader::kSize)) {
    findings.Problem(
        file, FormatText("is %s bytes long, shorter than its %s-byte header", WithThousands(length).c_str(),
                         WithThousands(ZelDbdHeader::kSize).c_str()));
    return std::nullopt;
  }
  ZelDbdHeader header;
  header.ReadFromMemory(image.Bytes());
  const RecordLayout layout{header.GetRecordCount(), header.GetRecordSize()};
  const std::int64_t records = layout.recordCount * layout.recordSize;
  if (IsImpossibleHeader(layout.recordCount, layout.recordSize)) {
    findings.Problem(file, FormatText("has an impossible header: %s records of %s bytes",
                                      WithThousands(layout.recordCount).c_str(),
                                      WithThousands(layout.recordSize).c_str()));
    return std::nullopt;
  }
  const std::int64_t afterHeader = length - static_cast<std::int64_t>(ZelDbdHeader::kSize);
  const RecordsFit fit = FitOf(layout.recordCount, layout.recordSize, afterHeader);
  if (fit == RecordsFit::kExact) return layout;
  if (fit == RecordsFit::kWholeSurplus) {
    const std::int64_t surplus = afterHeader - records;
    findings.Note(file,
                  FormatText("holds %s whole records past the %s its header counts; the merge ignores them",
                             WithThousands(surplus / layout.recordSize).c_str(),
                             WithThousands(layout.recordCount).c_str()));
    return layout;
  }
  findings.Problem(file,
                   FormatText("is %s bytes long; its header gives %s records of %s bytes, which take %s "
                              "(with the %s-byte header)",
                              WithThousands(length).c_str(), WithThousands(layout.recordCount).c_str(),
                              WithThousands(layout.recordSize).c_str(),
                              WithThousands(records + static_cast<std::int64_t>(ZelDbdHeader::kSize)).c_str(),
                              WithThousands(ZelDbdHeader::kSize).c_str()));
  return std::nullopt;
}

void CheckIndexFiles(const IndexStep& step, ZelDb& database, RecordLayout layout, platform::Platform& os,
                     Findings& findings) {
  // One expected file at a time, each compared as soon as it is made: a world-sized database's
  // index files together take more memory than its records. What the comparisons find counts
  // only once every file could be made; when one cannot (the index step reads the template's
  // fields), that is the database's one problem.
  Findings comparisons;
  const auto compare = [&](const IndexFileImage& index) {
    const std::string file = InDatabaseFolder(index.fileName);
    FileImage image(os);
    if (!comparisons.Attempt(file, [&] { FindFile(file, image, FileSource::kLooseOrArchive, os); })) return;
    CheckIndexFile(file, image.Bytes(), index.bytes, layout, comparisons);
    // Its archive stays open for the other databases; the pages just compared need not stay with it.
    platform::ReleaseReadPages(image.Bytes());
  };
  if (!findings.Attempt(database.GetFileName(), [&] { ForEachIndexFile(step, database, 0, compare); })) return;
  findings.Append(comparisons);
}

}  // namespace

void CheckDatabase(const KnownDatabase& database, platform::Platform& os, Findings& findings) {
  NoteLooseFiles(database, os, findings);
  const std::string file = database.DatabasePath();
  FileImage image(os);
  if (!findings.Attempt(file, [&] { FindFile(file, image, FileSource::kLooseOrArchive, os); })) return;
  const std::optional<RecordLayout> layout = CheckLength(file, image, findings);
  if (!layout) return;

  // Loaded on its own first, so that a bad template is named as the template's problem.
  const std::string templateFile = database.TemplatePath();
  ZelDbTemplate dbTemplate;
  if (!findings.Attempt(templateFile, [&] { dbTemplate.Load(templateFile, os); })) return;
  if (layout->recordSize != dbTemplate.GetRecordSize()) {
    findings.Problem(file, FormatText("holds records of %s bytes; its template %s gives %s",
                                      WithThousands(layout->recordSize).c_str(), templateFile.c_str(),
                                      WithThousands(dbTemplate.GetRecordSize()).c_str()));
    return;
  }

  ZelDb opened(os);
  if (!findings.Attempt(file, [&] { opened.Open(image); })) return;
  // The database holds its own copy of the records now.
  platform::ReleaseReadPages(image.Bytes());
  if (database.indexStep != nullptr) CheckIndexFiles(*database.indexStep, opened, *layout, os, findings);
}
