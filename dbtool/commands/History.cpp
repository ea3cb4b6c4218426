// kalvoreth-db history: the runs of kalvoreth that undo can take back, newest first.
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/HistoryOfRuns.h"
#include "common/FormatText.h"
#include "common/MessageSink.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/text/IsoTime.h"
#include "dbtool/text/JsonWriter.h"
#include "dbtool/text/NumberText.h"

namespace {

// One run as the history keeps it; no record for a folder that an interrupted run or undo left.
struct KeptRun {
  std::uint32_t number = 0;
  std::optional<RunRecord> record;
};

// The history keeps the start of a run in UTC. The platform turns it into local time before
// IsoTime formats it, so the text and the JSON show the same local time.
std::string TimeText(const RunRecord& record, platform::Platform& os) {
  return IsoTime(os.LocalTimeOf(record.startedUtc));
}

void PrintText(const std::vector<KeptRun>& runs, std::uint64_t bytesHeld, platform::Platform& os) {
  if (runs.empty()) {
    MessageSink::Instance().Print("The history of runs is empty.\n");
    return;
  }
  for (const KeptRun& run : runs) {
    // Without a record only the number is known. The `continue` also keeps the dereference below
    // from running on an empty optional.
    if (!run.record) {
      MessageSink::Instance().Print(
          "Run %u: no record, left by an interrupted run or undo; undo removes it\n\n", run.number);
      continue;
    }
    const RunRecord& record = *run.record;
    MessageSink::Instance().Print("Run %u, %s: %s\n", run.number, TimeText(record, os).c_str(),
                                  record.ending.Text().c_str());
    // Each name brings its own leading space, which is why the format has none after the colon:
    // names A and B print as "switches: A B", and the fallback " none" starts with a space for the
    // same reason.
    std::string switches;
    for (const std::string& name : record.switches) switches += " " + name;
    MessageSink::Instance().Print("  switches:%s\n", switches.empty() ? " none" : switches.c_str());
    for (const std::string& name : record.dexFiles)
      MessageSink::Instance().Print("  DEX file: %s\n", name.c_str());
    for (const DatabaseChanges& changes : record.databases) {
      MessageSink::Instance().Print(
          "  %-9s %s -> %s records: %s added, %s replaced, %s deleted\n", changes.database.c_str(),
          WithThousands(changes.recordsBefore).c_str(), WithThousands(changes.recordsAfter).c_str(),
          WithThousands(changes.added).c_str(), WithThousands(changes.replaced).c_str(),
          WithThousands(changes.deleted).c_str());
    }
    MessageSink::Instance().Print("\n");
  }
  MessageSink::Instance().Print("%zu %s; the history holds %s bytes that no other file holds.\n", runs.size(),
                                runs.size() == 1 ? "run" : "runs",
                                WithThousands(static_cast<std::int64_t>(bytesHeld)).c_str());
}

void WriteStrings(JsonWriter& json, const std::vector<std::string>& texts) {
  json.BeginArray();
  for (const std::string& text : texts) json.String(text);
  json.EndArray();
}

// Writes the same keys whether or not the run has a record, so a reader of the JSON can rely on
// them. A null time is what marks a run without one.
void WriteRun(JsonWriter& json, const KeptRun& run, platform::Platform& os) {
  // A default RunRecord replaces a missing one, which lets the code below read the fields without
  // testing for a record each time.
  const RunRecord record = run.record.value_or(RunRecord{});
  json.BeginObject();
  json.Key("number");
  json.Number(std::int64_t{run.number});
  json.Key("time");
  // Tests the optional itself, since the default record would give a time at which no run started.
  if (run.record) {
    json.String(TimeText(record, os));
  } else {
    json.Null();
  }
  json.Key("switches");
  WriteStrings(json, record.switches);
  json.Key("dexFiles");
  WriteStrings(json, record.dexFiles);
  json.Key("databases");
  json.BeginArray();
  for (const DatabaseChanges& changes : record.databases) {
    json.BeginObject();
    json.Key("database");
    json.String(changes.database);
    const std::pair<const char*, std::int64_t> counts[] = {
        {"recordsBefore", changes.recordsBefore},
        {"recordsAfter", changes.recordsAfter},
        {"added", changes.added},
        {"replaced", changes.replaced},
        {"deleted", changes.deleted},
    };
    for (const auto& [key, count] : counts) {
      json.Key(key);
      json.Number(count);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("ending");
  json.String(record.ending.Text());
  json.EndObject();
}

// Builds the whole document in memory and prints it in one call. It goes through "%s" so that a
// percent sign in a name is not read as a format.
void PrintJson(const std::vector<KeptRun>& runs, std::uint64_t bytesHeld, platform::Platform& os) {
  JsonWriter json;
  json.BeginObject();
  json.Key("runs");
  json.BeginArray();
  for (const KeptRun& run : runs) WriteRun(json, run, os);
  json.EndArray();
  json.Key("bytesHeld");
  json.Number(static_cast<std::int64_t>(bytesHeld));
  json.EndObject();
  MessageSink::Instance().Print("%s", json.TakeText().c_str());
}

}  // namespace

// Prunes first if asked, then reads, so the runs and bytes shown are those that remain after
// --keep.
int RunHistory(const CommandContext& context) {
  const std::optional<std::uint32_t> keep = context.arguments.Number("--keep");

  // Only --keep changes the history; reading it waits for no other reader.
  const InstallationLock lock =
      FindInstallation(context, keep ? platform::LockKind::kExclusive : platform::LockKind::kShared);
  HistoryOfRuns history(context.os);
  // Asks whether --keep was given, not whether it is nonzero: a value of 0 still reaches
  // KeepNewest, which the restore command calls with 0 to empty the history.
  if (keep) history.KeepNewest(*keep);
  // Runs() lists the oldest first, and inserting at the front turns that round: 3, 4, 5 becomes 5,
  // 4, 3.
  std::vector<KeptRun> runs;
  for (const std::uint32_t number : history.Runs())
    runs.insert(runs.begin(), {number, history.Record(number)});
  const std::uint64_t bytesHeld = history.BytesHeld();
  if (context.arguments.Has("--json")) {
    PrintJson(runs, bytesHeld, context.os);
  } else {
    PrintText(runs, bytesHeld, context.os);
  }
  return kSuccessStatus;
}
