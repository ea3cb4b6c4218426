#pragma once

#include <cstddef>
#include <span>

#include "DbLib/ZelDbTemplate.h"

// A DEX record whose first byte is '*' deletes the database's first record of its key; only
// its key is read.
inline constexpr std::byte kDeletionMark{'*'};

// Tells whether `record` is marked as a deletion.
bool IsDeletion(std::span<const std::byte> record);
// Tells whether `field` covers the record's first byte, where the deletion mark stands.
bool CoversFirstByte(const ZelDbTemplateEntry& field);
// Tells whether records of `dbTemplate` can be marked as deletions: not when the key field
// (field 0) covers the first byte, since the mark would overwrite the key.
bool CanMarkDeletion(const ZelDbTemplate& dbTemplate);
// Marks `record`, which holds at least one byte, as a deletion.
void MarkDeletion(std::span<std::byte> record);
