/*
 * Builds JSON text step by step; keys and values first call BeforeValue for the comma, line break
 * and indent they need. hasMembers_ is a stack of the open objects and arrays: its size sets the
 * indent, its last entry tells whether a comma is due. Key sets afterKey_, which keeps the value
 * that follows on the key's line. TakeText empties the text but not this state, so a document can
 * be taken in pieces while it is being written.
 */
#include "dbtool/text/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "dbtool/text/Windows1252.h"

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  text_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  Quoted(text);
}

void JsonWriter::Windows1252String(std::string_view text) {
  BeforeValue();
  Quoted(Utf8View(text, converted_));
}

void JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
}

void JsonWriter::Number(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    text_ += "null";
    return;
  }
  char digits[32];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
}

std::string JsonWriter::TakeText() {
  std::string taken;
  taken.swap(text_);
  return taken;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  text_ += bracket;
  hasMembers_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool hadMembers = hasMembers_.back();
  hasMembers_.pop_back();
  // An empty object or array closes on the line where it opened, as {} or [].
  if (hadMembers) {
    text_ += '\n';
    text_.append(2 * hasMembers_.size(), ' ');
  }
  text_ += bracket;
  if (hasMembers_.empty()) text_ += '\n';
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasMembers_.empty()) return;
  if (hasMembers_.back()) text_ += ',';
  hasMembers_.back() = true;
  text_ += '\n';
  text_.append(2 * hasMembers_.size(), ' ');
}

void JsonWriter::Quoted(std::string_view text) {
  text_ += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would compare as negative and be escaped as
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      text_ += escape;
    } else {
      text_ += c;
    }
  }
  text_ += '"';
}
