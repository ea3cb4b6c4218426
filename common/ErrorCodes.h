#pragma once

#include <cstdint>

// The program's own error codes, one block per library. Failed system calls use the
// system's own code instead (platform::Status).
namespace errors {

// POD archives.
inline constexpr std::uint32_t kInvalidSignature = 0x10002;
inline constexpr std::uint32_t kDamagedArchive = 0x10003;

// Databases and index files.
inline constexpr std::uint32_t kUnrecognizedExtension = 0x20001;
inline constexpr std::uint32_t kFileSizeMismatch = 0x20002;
inline constexpr std::uint32_t kRecordOutOfRange = 0x20003;
inline constexpr std::uint32_t kCannotExpandDbd = 0x20004;
inline constexpr std::uint32_t kRecordSizeMismatch = 0x20005;
inline constexpr std::uint32_t kCannotSortDex = 0x20006;
inline constexpr std::uint32_t kFieldNotText = 0x20007;
inline constexpr std::uint32_t kUninitializedRecord = 0x20008;
inline constexpr std::uint32_t kInvalidCoordinateField = 0x20009;
inline constexpr std::uint32_t kNoSuchField = 0x2000a;
inline constexpr std::uint32_t kInvalidFile = 0x2000b;
inline constexpr std::uint32_t kInvalidHeader = 0x2000c;
inline constexpr std::uint32_t kInvalidDatabaseName = 0x2000d;

// The merge pipeline.
inline constexpr std::uint32_t kDatabaseNotDirectory = 0x30001;
inline constexpr std::uint32_t kNoBackup = 0x30002;
inline constexpr std::uint32_t kNoRunToUndo = 0x30003;  // undo: an empty history, or no run of that number

// kalvoreth-db: archives.
inline constexpr std::uint32_t kRefusedEntryName = 0x40001;  // extract: a base name that is no plain file name
inline constexpr std::uint32_t kNoSuchEntry = 0x40002;       // extract: a name the archive does not hold
inline constexpr std::uint32_t kSharedBaseName = 0x40003;    // extract: two entries that would land on one file

// kalvoreth-db: making DEX files from CSV files and from two versions of a database.
inline constexpr std::uint32_t kCsvMalformed = 0x40101;
inline constexpr std::uint32_t kCsvBadColumn = 0x40102;
inline constexpr std::uint32_t kCsvCellCount = 0x40103;
inline constexpr std::uint32_t kCsvBadValue = 0x40104;
inline constexpr std::uint32_t kCsvNoKey = 0x40105;
inline constexpr std::uint32_t kDeletionNotExpressible = 0x40106;
inline constexpr std::uint32_t kRecordReadAsDeletion = 0x40107;
inline constexpr std::uint32_t kDifferentDatabases = 0x40108;
inline constexpr std::uint32_t kNotADatabase = 0x40109;
inline constexpr std::uint32_t kDiffUnreachable = 0x4010a;

}  // namespace errors
