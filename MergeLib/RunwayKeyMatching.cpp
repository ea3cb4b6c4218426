#include "MergeLib/RunwayKeyMatching.h"

#include <unordered_map>

#include "DbLib/ZelDb.h"
#include "MergeLib/KnownDatabases.h"
#include "MergeLib/MergeListener.h"
#include "MergeLib/MergeWorkspace.h"
#include "common/MessageSink.h"

namespace {

const KnownDatabase& RunwayDatabase() { return *FindKnownDatabase("RUNWAY"); }

// Identifies a runway by its airport and runway id; the NUL cannot occur inside either text.
std::string RunwayIdentity(const ZelDbRecord& record) {
  return record.GetFieldText("rapt") + '\0' + record.GetFieldText("rhid");
}

// Tells whether DEX database `dex` holds runways: its header names RUNWAY.DBD in any case.
bool HoldsRunways(const ZelDb& dex, platform::Platform& os) {
  return FindKnownDatabaseFile(os.ToUpper(dex.GetHeader()->GetName())) == &RunwayDatabase();
}

// Gives every record of `dex` the key of the runway of `runways` with the same airport and
// runway id, in memory only, printing a line per change; returns the changes in that order.
// Raises 0x2000a for a template without one of the three fields, 0x20007 for a key that is
// not a text field.
std::vector<RunwayKeyChange> AdoptRunwayKeys(ZelDb& dex, const ZelDb& runways) {
  // The DEX runways of each identity, in DEX order. Visiting the database's runways in order
  // and, for each, its DEX runways in order makes the same changes, in the same order, as
  // comparing every pair would: a DEX runway matching several database runways ends with the
  // key of the last.
  std::unordered_map<std::string, std::vector<std::int32_t>> dexByIdentity;
  for (std::int32_t position = 0; position < dex.GetRecordCount(); ++position)
    dexByIdentity[RunwayIdentity(dex.GetRecord(position))].push_back(position);

  std::vector<RunwayKeyChange> changes;
  for (std::int32_t position = 0; position < runways.GetRecordCount(); ++position) {
    const ZelDbRecord& runway = runways.GetRecord(position);
    const auto matches = dexByIdentity.find(RunwayIdentity(runway));
    if (matches == dexByIdentity.end()) continue;
    const std::string key = runway.GetFieldText("rkey");
    for (const std::int32_t dexPosition : matches->second) {
      ZelDbRecord& dexRunway = dex.GetRecord(dexPosition);
      const std::string oldKey = dexRunway.GetFieldText("rkey");
      if (oldKey == key) continue;
      dexRunway.SetField("rkey", key);
      const RunwayKeyChange& change = changes.emplace_back(
          RunwayKeyChange{oldKey, key, dexRunway.GetFieldText("rapt"), dexRunway.GetFieldText("rhid")});
      MessageSink::Instance().Print("Replacing runway key %s with %s for airport %s runway %s\n",
                                    change.oldKey.c_str(), change.newKey.c_str(), change.airport.c_str(),
                                    change.runway.c_str());
    }
  }
  return changes;
}

}  // namespace

void MatchRunwayKeys(const std::string& name, MergeWorkspace& workspace, MergeListener& listener) {
  ZelDb dex(workspace.Os());
  workspace.OpenDex(name, dex);
  listener.DexOpened(dex);
  if (!HoldsRunways(dex, workspace.Os())) return;
  MessageSink& messages = MessageSink::Instance();
  messages.Print("Checking runway DB for mismatches, may take a while...\n");

  const std::vector<RunwayKeyChange> changes =
      AdoptRunwayKeys(dex, *workspace.Database(RunwayDatabase().DatabasePath()));
  listener.RunwayKeysAdopted(changes);
  if (changes.empty()) {
    messages.Print("No mismatched runway keys found.\n");
    return;
  }
  // Only a file whose records have its template's size is rewritten, so that it stays whole.
  dex.CheckRecordSize();
  workspace.RewriteDex(name, dex);
  messages.Print("Saved %s with new record keys\n", name.c_str());
}
