#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MergeLib/DiskWorkspace.h"
#include "MergeLib/MergeListener.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempDir.h"

// A simulator directory holding a loose runway database and its template, and DEX files
// for it, all written byte by byte.
struct Runway {
  std::string key, airport, id;
};

class RunwayFixture {
 public:
  // Record layout: leading word, then rkey (8), rapt (5), rhid (4): 21 bytes.
  static constexpr int kRecordSize = 21;

  explicit RunwayFixture(const std::vector<Runway>& database) {
    box_.Write("sim/DATABASE/RUNWAY.DBT", "3\nrkey,4,8,C,\nrapt,12,5,C,\nrhid,17,4,C,\n");
    ByteBuilder file;
    file.Text("RUNWAY.DBD", 12)
        .I32(0)
        .I32(static_cast<std::int32_t>(database.size()))
        .I32(kRecordSize)
        .Zeros(32);
    for (const Runway& runway : database) AppendRecord(file, runway, kRecordSize);
    box_.Write("sim/DATABASE/RUNWAY.DBD", file.Get());
    FindSimulatorDirectory((box_ / "sim").c_str());
  }
  ~RunwayFixture() { CloseAllPods(); }

  // Returns a DEX for `databaseName` with `runways` at `recordSize` bytes each.
  static Bytes DexBytes(const std::vector<Runway>& runways, const std::string& databaseName = "RUNWAY.DBD",
                        int recordSize = kRecordSize) {
    ByteBuilder file;
    file.Text(databaseName, 32).I32(recordSize).I32(static_cast<std::int32_t>(runways.size()));
    for (const Runway& runway : runways) AppendRecord(file, runway, recordSize);
    return file.Get();
  }
  // Writes DexBytes(...) into the fixture's directory; returns the file's path.
  std::string WriteDex(const std::vector<Runway>& runways, const std::string& databaseName = "RUNWAY.DBD",
                       int recordSize = kRecordSize) const {
    return box_.Write("update.dex", DexBytes(runways, databaseName, recordSize));
  }

  const TempDir& Box() const { return box_; }

 private:
  static void AppendRecord(ByteBuilder& file, const Runway& runway, int recordSize) {
    ByteBuilder record;
    record.I32(1).Text(runway.key, 8).Text(runway.airport, 5).Text(runway.id, 4);
    for (int i = 0; i < recordSize; ++i)
      file.U8(i < kRecordSize ? std::to_integer<std::uint8_t>(record.Get()[static_cast<std::size_t>(i)])
                              : 0xEE);
  }

  TempDir box_;
};

// What -S and -R tell a merge's listener; a step that then stops has told it already.
struct HeardChanges final : MergeListener {
  std::optional<RecordSizeChange> recordSize;
  std::optional<std::vector<RunwayKeyChange>> runwayKeys;

  void RecordSizeFitted(const RecordSizeChange& change) override { recordSize = change; }
  void RunwayKeysAdopted(const std::vector<RunwayKeyChange>& changes) override { runwayKeys = changes; }
};
