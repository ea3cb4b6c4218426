// kalvoreth-db extract: copies entries of an archive into a directory, under their base names.
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/FileName.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/ArchiveOperand.h"
#include "dbtool/CommandOutput.h"
#include "dbtool/Commands.h"
#include "dbtool/Directories.h"
#include "dbtool/PlainBaseName.h"
#include "dbtool/text/NumberText.h"

namespace {

// Returns the entries that `names` choose, each once and in directory order: every entry when
// no name is given, else those whose stored name or base name equals a name, ignoring case.
// Raises 0x40002 "No entry %s in %s" for a name that chooses none.
std::vector<PodEntry> ChosenEntries(const ArchiveOperand& opened, const std::vector<std::string>& names,
                                    platform::Platform& os) {
  std::vector<std::string> wanted;
  for (const std::string& name : names) wanted.push_back(os.ToUpper(name));
  std::vector<bool> used(wanted.size(), false);
  std::vector<PodEntry> chosen;
  for (int index = 0; index < opened.archive.GetCount(); ++index) {
    const PodEntry entry = opened.archive.GetEntry(index);
    const std::string name = os.ToUpper(entry.GetName());
    const std::string baseName = os.ToUpper(BaseName(entry.GetName()));
    bool isChosen = wanted.empty();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (wanted[i] != name && wanted[i] != baseName) continue;
      used[i] = true;
      isChosen = true;
    }
    if (isChosen) chosen.push_back(entry);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!used[i]) RAISE(errors::kNoSuchEntry, "No entry %s in %s", names[i].c_str(), opened.path.c_str());
  return chosen;
}

// Raises 0x40001 for an entry whose base name is no plain file name, and 0x40003 for two entries
// whose base names name one file (they are equal ignoring case), so that no file is written
// over another of the same run.
void CheckBaseNames(const std::vector<PodEntry>& entries, const ArchiveOperand& opened,
                    platform::Platform& os) {
  std::unordered_map<std::string, const PodEntry*> byBaseName;
  for (const PodEntry& entry : entries) {
    const std::string_view baseName = BaseName(entry.GetName());
    if (!IsPlainBaseName(baseName))
      RAISE(errors::kRefusedEntryName,
            "Refused entry name %s in %s: its base name is empty, . or .., or holds a drive",
            std::string(entry.GetName()).c_str(), opened.path.c_str());
    const auto [earlier, isFirst] = byBaseName.emplace(os.ToUpper(baseName), &entry);
    if (!isFirst)
      RAISE(errors::kSharedBaseName, "Entries %s and %s of %s share the base name %s",
            std::string(earlier->second->GetName()).c_str(), std::string(entry.GetName()).c_str(),
            opened.path.c_str(), std::string(baseName).c_str());
  }
}

// Returns the path of `baseName` inside `directory`, joined with the separator the directory uses.
std::string Joined(const std::string& directory, std::string_view baseName) {
  if (directory.ends_with('/') || directory.ends_with('\\')) return directory + std::string(baseName);
  const char separator = directory.find('\\') != std::string::npos ? '\\' : '/';
  return directory + separator + std::string(baseName);
}

}  // namespace

int RunExtract(const CommandContext& context) {
  const std::vector<std::string>& operands = context.arguments.Operands();
  const ArchiveOperand opened = OpenArchiveOperand(operands.front(), context);
  const std::vector<PodEntry> entries =
      ChosenEntries(opened, {operands.begin() + 1, operands.end()}, context.os);
  // Every name is judged before the first file is written, so a refusal leaves DIR as it was.
  CheckBaseNames(entries, opened, context.os);

  const std::string directory = context.arguments.Value("--to").value_or(".");
  MakeDirectories(directory, context.os);
  for (const PodEntry& entry : entries)
    WriteOutputFile(Joined(directory, BaseName(entry.GetName())), {entry.GetData(), entry.GetSize()},
                    context.os);
  MessageSink::Instance().Print("Extracted %s %s into %s\n",
                                WithThousands(static_cast<std::int64_t>(entries.size())).c_str(),
                                entries.size() == 1 ? "file" : "files", directory.c_str());
  return kSuccessStatus;
}
