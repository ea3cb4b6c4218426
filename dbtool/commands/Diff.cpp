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
#include <iterator>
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
// Records are named by their positions in their database: a world-sized database has millions,
// too many for a handle each.
using Positions = std::vector<std::int32_t>;

// The records of one database grouped by key, as FindRecord groups them: by the first record
// of their key. Flat arrays rather than a container per key: a world-sized database has
// millions of keys.
class KeyGroups {
 public:
  explicit KeyGroups(ZelDb& db) {
    members_.reserve(static_cast<std::size_t>(db.GetRecordCount()));
    for (std::int32_t i = 0; i < db.GetRecordCount(); ++i) {
      const std::int32_t first = db.FindPosition(db.ViewRecord(i), 0);
      if (first == i) firsts_.push_back(first);
      members_.push_back({first, i});
    }
    // Stable: each key's records stay in file order.
    std::ranges::stable_sort(members_, std::less<>(), &Member::first);
  }

  // The first record of each key, in the order the keys first appear.
  const Positions& Firsts() const { return firsts_; }
  // The records of the key whose first record is `first`, in file order.
  Positions Members(std::int32_t first) const {
    // std::equal_range, not the ranges one: clang 14 cannot use libstdc++ 12's subrange.
    const Member probe{first, 0};
    const auto [begin, end] = std::equal_range(members_.begin(), members_.end(), probe,
                                               [](const Member& a, const Member& b) { return a.first < b.first; });
    Positions records;
    for (auto member = begin; member != end; ++member) records.push_back(member->record);
    return records;
  }

 private:
  struct Member {
    std::int32_t first;
    std::int32_t record;
  };
  Positions firsts_;
  std::vector<Member> members_;  // by first record, then in file order
};

bool SameBytes(Record a, Record b) { return std::ranges::equal(a, b); }

// Turns two versions of one database into the DEX records between them.
class ChangeList {
 public:
  ChangeList(const ZelDb& oldDb, const ZelDb& newDb, DexFileBuilder& dex)
      : oldDb_(oldDb), newDb_(newDb), key_(oldDb.GetTemplate().GetFieldAt(0)), dex_(dex) {}

  // Adds the records that make `oldRecords` (one key's, in file order) into `newRecords`.
  void Change(const Positions& oldRecords, const Positions& newRecords) {
    if (newRecords.empty()) {
      for (const std::int32_t record : oldRecords) Delete(oldDb_.ViewRecord(record));
      return;
    }
    if (newRecords.size() > std::max<std::size_t>(oldRecords.size(), 1))
      RAISE(errors::kDiffUnreachable,
            "Key %s stands %zu times in %s and %zu times in the old database: a merge never makes a second "
            "record of a key",
            newDb_.ViewRecord(newRecords.front()).GetFieldText(0).c_str(), newRecords.size(),
            newDb_.GetFileName().c_str(), oldRecords.size());
    if (oldRecords.empty()) {
      Put(newDb_.ViewRecord(newRecords.front()));
      return;
    }
    const std::size_t deletions = oldRecords.size() - newRecords.size();
    for (std::size_t i = 0; i < deletions; ++i) Delete(oldDb_.ViewRecord(oldRecords[i]));
    const ZelDbRecord target = oldDb_.ViewRecord(oldRecords[deletions]);
    const std::int32_t replacement =
        OneLeftOver({oldRecords.begin() + static_cast<std::ptrdiff_t>(deletions) + 1, oldRecords.end()}, newRecords);
    if (replacement < 0)
      RAISE(errors::kDiffUnreachable,
            "Key %s stands %zu times in %s with records a merge cannot reach: it changes only the first record "
            "of a key",
            target.GetFieldText(0).c_str(), newRecords.size(), newDb_.GetFileName().c_str());
    const ZelDbRecord replacementRecord = newDb_.ViewRecord(replacement);
    if (!SameBytes(replacementRecord.Data(), target.Data())) Put(replacementRecord);
  }

 private:
  // Returns the one record of `newRecords` left when every record of `kept` (of the old
  // database) is taken out of them (as a multiset of byte strings), or -1 when `kept` does not
  // fit inside them.
  std::int32_t OneLeftOver(Positions kept, Positions newRecords) const {
    const auto bytesLess = [](Record a, Record b) { return std::ranges::lexicographical_compare(a, b); };
    const auto oldBytes = [this](std::int32_t record) { return oldDb_.ViewRecord(record).Data(); };
    const auto newBytes = [this](std::int32_t record) { return newDb_.ViewRecord(record).Data(); };
    std::ranges::sort(kept, bytesLess, oldBytes);
    std::ranges::sort(newRecords, bytesLess, newBytes);
    Positions left;
    std::ranges::set_difference(newRecords, kept, std::back_inserter(left), bytesLess, newBytes, oldBytes);
    const bool keptInside = left.size() + kept.size() == newRecords.size();
    return keptInside && left.size() == 1 ? left.front() : -1;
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
            newRecord.GetFieldText(0).c_str(), newDb_.GetFileName().c_str());
    dex_.Add(newRecord.Data(), DexFileBuilder::Change::kPut);
  }

  const ZelDb& oldDb_;
  const ZelDb& newDb_;
  const ZelDbTemplateEntry& key_;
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
  ChangeList changes(oldDb, newDb, dex);
  const KeyGroups oldGroups(oldDb);
  const KeyGroups newGroups(newDb);
  for (const std::int32_t newFirst : newGroups.Firsts()) {
    const std::int32_t oldFirst = oldDb.FindPosition(newDb.ViewRecord(newFirst), 0);
    changes.Change(oldFirst >= 0 ? oldGroups.Members(oldFirst) : Positions(), newGroups.Members(newFirst));
  }
  // The keys that NEW lacks.
  for (const std::int32_t oldFirst : oldGroups.Firsts()) {
    if (newDb.FindPosition(oldDb.ViewRecord(oldFirst), 0) < 0) changes.Change(oldGroups.Members(oldFirst), {});
  }
  dex.Write(out, context.os);
  MessageSink::Instance().Print("%s\n", dex.Summary(out).c_str());
  return kSuccessStatus;
}
