// kalvoreth-db diff: the DEX file that turns one version of a database into another.
//
// Records are matched by key as the merge matches them: ZelDb::FindRecord on field 0 names, for
// every record, the first record of the same database with its key, and so groups the records
// by key. The merge only ever finds the first record of a key: a deletion removes it, any
// other record replaces it, and a record is added only where the key is missing. So a key's
// OLD records O (in file order) become NEW's records N exactly when
//   |N| = 0: |O| deletions;
//   |O| = 0, |N| = 1: the addition of N's record;
//   otherwise, with |O| >= |N|: |O| - |N| deletions take the first records away; the records
//   left but the first must be N's records but one, which replaces that first record when
//   their bytes differ.
// Every other case (NEW holding a key more often than OLD, or twice where OLD lacks it) no
// merge can reach, and is refused.
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "DbLib/DeletionRecord.h"
#include "DbLib/ZelDb.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/Commands.h"
#include "dbtool/DatabaseSource.h"
#include "dbtool/Installation.h"
#include "dbtool/text/DexFileBuilder.h"

namespace {

using Record = std::span<const std::byte>;

// The records of one database grouped by key, as FindRecord groups them: by the first record
// of their key. Flat arrays rather than a container per key: a world-sized database has
// millions of keys.
class KeyGroups {
 public:
  explicit KeyGroups(ZelDb& db) {
    members_.reserve(static_cast<std::size_t>(db.GetRecordCount()));
    for (std::int32_t i = 0; i < db.GetRecordCount(); ++i) {
      const ZelDbRecord& record = std::as_const(db).GetRecord(i);
      const ZelDbRecord* first = db.FindRecord(record, 0);
      if (first == &record) firsts_.push_back(first);
      members_.push_back({first, &record});
    }
    // Stable: each key's records stay in file order.
    std::ranges::stable_sort(members_, std::less<>(), &Member::first);
  }

  // The first record of each key, in the order the keys first appear.
  const std::vector<const ZelDbRecord*>& Firsts() const { return firsts_; }
  // The records of the key whose first record is `first`, in file order.
  std::vector<const ZelDbRecord*> Members(const ZelDbRecord* first) const {
    // std::equal_range, not the ranges one: clang 14 cannot use libstdc++ 12's subrange.
    const Member probe{first, nullptr};
    const auto [begin, end] =
        std::equal_range(members_.begin(), members_.end(), probe,
                         [](const Member& a, const Member& b) { return std::less<>()(a.first, b.first); });
    std::vector<const ZelDbRecord*> records;
    for (auto member = begin; member != end; ++member) records.push_back(member->record);
    return records;
  }

 private:
  struct Member {
    const ZelDbRecord* first;
    const ZelDbRecord* record;
  };
  std::vector<const ZelDbRecord*> firsts_;
  std::vector<Member> members_;  // by first record, then in file order
};

bool SameBytes(Record a, Record b) { return std::ranges::equal(a, b); }

// Turns two versions of one database into the DEX records between them.
class ChangeList {
 public:
  ChangeList(const ZelDb& oldDb, const std::string& newName, DexFileBuilder& dex)
      : key_(oldDb.GetTemplate().GetFieldAt(0)), newName_(newName), dex_(dex) {}

  // Adds the records that make `oldRecords` (one key's, in file order) into `newRecords`.
  void Change(const std::vector<const ZelDbRecord*>& oldRecords,
              const std::vector<const ZelDbRecord*>& newRecords) {
    if (newRecords.empty()) {
      for (const ZelDbRecord* record : oldRecords) Delete(*record);
      return;
    }
    if (newRecords.size() > std::max<std::size_t>(oldRecords.size(), 1))
      RAISE(errors::kDiffUnreachable,
            "Key %s stands %zu times in %s and %zu times in the old database: a merge never makes a second "
            "record "
            "of a key",
            newRecords.front()->GetFieldText(0).c_str(), newRecords.size(), newName_.c_str(),
            oldRecords.size());
    if (oldRecords.empty()) {
      Put(*newRecords.front());
      return;
    }
    const std::size_t deletions = oldRecords.size() - newRecords.size();
    for (std::size_t i = 0; i < deletions; ++i) Delete(*oldRecords[i]);
    const ZelDbRecord& target = *oldRecords[deletions];
    const ZelDbRecord* replacement = OneLeftOver(
        {oldRecords.begin() + static_cast<std::ptrdiff_t>(deletions) + 1, oldRecords.end()}, newRecords);
    if (replacement == nullptr)
      RAISE(
          errors::kDiffUnreachable,
          "Key %s stands %zu times in %s with records a merge cannot reach: it changes only the first record "
          "of a key",
          target.GetFieldText(0).c_str(), newRecords.size(), newName_.c_str());
    if (!SameBytes(replacement->Data(), target.Data())) Put(*replacement);
  }

 private:
  // Returns the one record of `newRecords` left when every record of `kept` is taken out of
  // them (as a multiset of byte strings), or null when `kept` does not fit inside them.
  static const ZelDbRecord* OneLeftOver(std::vector<const ZelDbRecord*> kept,
                                        std::vector<const ZelDbRecord*> newRecords) {
    const auto less = [](const ZelDbRecord* a, const ZelDbRecord* b) {
      return std::ranges::lexicographical_compare(a->Data(), b->Data());
    };
    std::ranges::sort(kept, less);
    std::ranges::sort(newRecords, less);
    std::vector<const ZelDbRecord*> left;
    std::ranges::set_difference(newRecords, kept, std::back_inserter(left), less);
    const bool keptInside = left.size() + kept.size() == newRecords.size();
    return keptInside && left.size() == 1 ? left.front() : nullptr;
  }

  void Delete(const ZelDbRecord& oldRecord) {
    if (CoversFirstByte(key_))
      RAISE(errors::kDeletionNotExpressible,
            "No deletion of %s can be written: the key field %s covers byte 0, where '*' marks a deletion",
            oldRecord.GetFieldText(0).c_str(), key_.name.c_str());
    std::vector<std::byte> deletion(oldRecord.Data().begin(), oldRecord.Data().end());
    MarkDeletion(deletion);
    dex_.Add(deletion, DexFileBuilder::Change::kDelete);
  }

  void Put(const ZelDbRecord& newRecord) {
    if (IsDeletion(newRecord.Data()))
      RAISE(errors::kRecordReadAsDeletion, "Record %s of %s begins with '*', which marks a deletion",
            newRecord.GetFieldText(0).c_str(), newName_.c_str());
    dex_.Add(newRecord.Data(), DexFileBuilder::Change::kPut);
  }

  const ZelDbTemplateEntry& key_;
  const std::string& newName_;
  DexFileBuilder& dex_;
};

// Opens `source` as a database (not a DEX) of the right record size; returns its stem.
std::string OpenVersion(const std::string& source, ZelDb& db, platform::Platform& os) {
  const std::string stem = OpenDatabaseSource(source, db, os);
  if (db.IsDex()) RAISE(errors::kNotADatabase, "%s is not a database (.DBD) file", db.GetFileName().c_str());
  db.CheckRecordSize();
  return stem;
}

}  // namespace

int RunDiff(const CommandContext& context) {
  const std::string out = *context.arguments.Value("--out");

  const InstallationLock lock = OpenInstallation(context);
  ZelDb oldDb(context.os);
  ZelDb newDb(context.os);
  const std::string stem = OpenVersion(context.arguments.Operands()[0], oldDb, context.os);
  if (const std::string newStem = OpenVersion(context.arguments.Operands()[1], newDb, context.os);
      newStem != stem)
    RAISE(errors::kDifferentDatabases, "%s and %s are different databases (%s, %s)",
          oldDb.GetFileName().c_str(), newDb.GetFileName().c_str(), stem.c_str(), newStem.c_str());

  DexFileBuilder dex(stem, oldDb.GetTemplate().GetRecordSize());
  ChangeList changes(oldDb, newDb.GetFileName(), dex);
  const KeyGroups oldGroups(oldDb);
  const KeyGroups newGroups(newDb);
  for (const ZelDbRecord* newFirst : newGroups.Firsts()) {
    const ZelDbRecord* oldFirst = oldDb.FindRecord(*newFirst, 0);
    changes.Change(oldFirst != nullptr ? oldGroups.Members(oldFirst) : std::vector<const ZelDbRecord*>(),
                   newGroups.Members(newFirst));
  }
  // The keys that NEW lacks.
  for (const ZelDbRecord* oldFirst : oldGroups.Firsts()) {
    if (newDb.FindRecord(*oldFirst, 0) == nullptr) {
      changes.Change(oldGroups.Members(oldFirst), {});
    }
  }
  dex.Write(out, context.os);
  MessageSink::Instance().Print("%s\n", dex.Summary(out).c_str());
  return kSuccessStatus;
}
