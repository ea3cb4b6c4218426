/*
 * Tests and sets a one-byte mark in raw record bytes; an empty record never counts as a deletion
 * and must not be marked.
 */
#include "DbLib/DeletionRecord.h"

#include <cassert>

bool IsDeletion(std::span<const std::byte> record) { return !record.empty() && record[0] == kDeletionMark; }

bool CoversFirstByte(const ZelDbTemplateEntry& field) { return field.offset == 0 && field.width > 0; }

bool CanMarkDeletion(const ZelDbTemplate& dbTemplate) { return !CoversFirstByte(dbTemplate.GetFieldAt(0)); }

void MarkDeletion(std::span<std::byte> record) {
  assert(!record.empty());
  record[0] = kDeletionMark;
}
