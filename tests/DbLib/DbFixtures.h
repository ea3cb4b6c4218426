#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbLib/ZelDb.h"
#include "PodLib/FileImage.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempDir.h"

// The template most tests use: a 40-byte record whose key (field 0) stands after the leading
// word, as in the simulator's databases.
inline constexpr std::string_view kTestTemplate =
    "6\r\n"
    "tkey,4,8,C,key\r\n"
    "tnum,12,4,I,\r\n"
    "tlat,16,8,D,\r\n"
    "tlon,24,8,D,\r\n"
    "tflg,32,1,C,\r\n"
    "tnam,33,7,C,\r\n";
inline constexpr std::int32_t kTestRecordSize = 40;

struct TestRecord {
  std::string_view key = {};  // may hold NULs: written as given, padded with zero bytes to 8
  std::int32_t number = 0;
  double latitude = 0;
  double longitude = 0;
  std::uint8_t flags = 0;
  std::string_view name = {};
  std::uint32_t leadingWord = 1;
};

// Returns the 40 bytes of a record of kTestTemplate, written byte by byte.
inline Bytes RecordBytes(const TestRecord& record) {
  ByteBuilder bytes;
  bytes.U32(record.leadingWord).Text(record.key, 8).I32(record.number).F64(record.latitude).F64(record.longitude);
  bytes.U8(record.flags).Text(record.name, 7);
  return bytes.Get();
}

// A deletion record: first byte '*', the key in field 0.
inline Bytes DeletionBytes(std::string_view key) { return RecordBytes({.key = key, .leadingWord = '*'}); }

inline Bytes Join(const std::vector<Bytes>& records) {
  Bytes joined;
  for (const Bytes& record : records) joined.insert(joined.end(), record.begin(), record.end());
  return joined;
}

// A DBD file: 56-byte header (name, time stamp, count, size, 32 further bytes), then records.
inline Bytes DbdBytes(std::int32_t count, std::int32_t size, const Bytes& records, std::string_view name = "TEST") {
  ByteBuilder bytes;
  bytes.Text(name, 12).I32(0x01020304).I32(count).I32(size);
  for (std::uint8_t i = 0; i < 32; ++i) bytes.U8(static_cast<std::uint8_t>(0xA0 + i));
  const Bytes& header = bytes.Get();
  Bytes file(header);
  file.insert(file.end(), records.begin(), records.end());
  return file;
}
inline Bytes DbdBytes(const std::vector<Bytes>& records) {
  return DbdBytes(static_cast<std::int32_t>(records.size()), kTestRecordSize, Join(records));
}

// A DEX file: 40-byte header (target database name, size, count), then records.
inline Bytes DexBytes(std::string_view database, std::int32_t size, std::int32_t count, const Bytes& records) {
  ByteBuilder bytes;
  bytes.Text(database, 32).I32(size).I32(count);
  Bytes file(bytes.Get());
  file.insert(file.end(), records.begin(), records.end());
  return file;
}
inline Bytes DexBytes(const std::vector<Bytes>& records) {
  return DexBytes("TEST.DBD", kTestRecordSize, static_cast<std::int32_t>(records.size()), Join(records));
}

// A simulator directory in a temporary folder, made the program-wide one; files go loose into
// its DATABASE folder.
class Sandbox {
 public:
  Sandbox() { FindSimulatorDirectory(dir_.Path().string().c_str()); }

  // Writes DATABASE\<name>; returns its full path.
  std::string Put(std::string_view name, const Bytes& content) const {
    return dir_.Write("DATABASE/" + std::string(name), content);
  }
  std::string Put(std::string_view name, std::string_view content) const { return Put(name, ToBytes(content)); }
  // The full path of DATABASE\<name>, in the form the libraries build.
  std::string PathOf(std::string_view name) const { return FullPath("DATABASE\\" + std::string(name)); }
  Bytes Read(std::string_view name) const { return ReadFileBytes(dir_ / ("DATABASE/" + std::string(name))); }
  const TempDir& Dir() const { return dir_; }

  // Opens DATABASE\<name> into a new database.
  std::unique_ptr<ZelDb> Open(std::string_view name, platform::Platform& os = platform::Default()) const {
    auto database = std::make_unique<ZelDb>(os);
    FileImage image(os);
    FindFile("DATABASE\\" + std::string(name), image, FileSource::kLooseOrArchive, os);
    database->Open(image);
    return database;
  }

 private:
  TempDir dir_;
};

// Answers the time with a fixed value, forwarding everything else.
class FixedClockPlatform : public FaultyPlatform {
 public:
  explicit FixedClockPlatform(std::int64_t now) : now_(now) {}
  std::int64_t NowUtc() override { return now_; }

 private:
  std::int64_t now_;
};

// Returns the field-0 texts of the database's records in list order.
inline std::vector<std::string> Keys(const ZelDb& database) {
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < database.GetRecordCount(); ++i) keys.push_back(database.GetRecord(i).GetFieldText(0));
  return keys;
}
