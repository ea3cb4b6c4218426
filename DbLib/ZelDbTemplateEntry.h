#pragma once

#include <cstdint>
#include <string>

// One field definition of a template: where a field lies in every record and what it holds.
// Type codes: 'C' text (NUL-terminated unless it fills the width), 'I' little-endian int32,
// 'D' little-endian IEEE double; any other code is kept and read as text.
struct ZelDbTemplateEntry {
  std::string name;         // at most 4 characters, compared case-sensitively
  std::int32_t offset = 0;  // from the start of the record
  std::int32_t width = 0;   // in bytes
  char type = '\0';
  std::string rest;         // the definition line after its fourth comma, not interpreted
};
