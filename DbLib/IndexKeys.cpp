/*
 * Stores keys of varying length by slot: Set appends the bytes to one shared buffer and records a
 * span, which KeyOf and TextOf turn into a view. Those views point into the buffer, so a later Set
 * or Clear can invalidate them.
 */
#include "DbLib/IndexKeys.h"

#include <limits>

#include "common/Raise.h"

void IndexKeys::Clear(std::size_t slotCount, std::size_t textBytes) {
  text_.clear();
  text_.reserve(textBytes);
  spans_.assign(slotCount, {});
}

std::string_view IndexKeys::KeyOf(std::uint32_t slot) const {
  if (slot >= spans_.size()) return {};
  const Span span = spans_[slot];
  return std::string_view(text_).substr(span.offset, span.length);
}

std::string_view IndexKeys::TextOf(std::uint32_t slot) const {
  if (slot >= spans_.size()) return {};
  const Span span = spans_[slot];
  return std::string_view(text_).substr(span.offset, span.textLength);
}

void IndexKeys::Set(std::uint32_t slot, std::string_view key) {
  if (spans_.size() <= slot) spans_.resize(std::size_t{slot} + 1);
  if (text_.size() + key.size() > std::numeric_limits<std::uint32_t>::max())
    RAISE(errors::kInvalidFile, "Invalid file");
  // The offset is taken before the bytes go in: with 10 bytes stored, a 4-byte key whose third
  // byte is NUL gets {10, 4, 2}.
  spans_[slot] = {static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size()),
                  static_cast<std::uint32_t>(key.substr(0, key.find('\0')).size())};
  text_ += key;
}

// Copies the span alone, so both slots then share the same bytes.
void IndexKeys::Move(std::uint32_t from, std::uint32_t to) {
  if (to >= spans_.size()) return;
  spans_[to] = from < spans_.size() ? spans_[from] : Span{};
}

void IndexKeys::Truncate(std::size_t slotCount) {
  if (spans_.size() > slotCount) spans_.resize(slotCount);
}
