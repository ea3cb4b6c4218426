#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "dbtool/checks/Findings.h"

// Where the records of a database file lie, as its header gives them.
struct RecordLayout {
  std::int64_t recordCount = 0;
  std::int64_t recordSize = 0;
};

// Compares the index file `actual`, named `file`, with `expected`, the bytes that the index
// step makes now for the database laid out as `records`, and adds one problem per difference:
// header fields (signature, version, key, entry size, length; the time stamps are not
// compared), then per entry its record offset (on a record boundary inside the records), its
// key, its order, a second entry for one record, and every record that should have an entry
// and has none. Entries and records are counted from 0. After the first few entry problems
// of a file the rest are counted in one line.
void CheckIndexFile(const std::string& file, std::span<const std::byte> actual,
                    std::span<const std::byte> expected, RecordLayout records, Findings& findings);
