#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Pages.h"

// The index keys of a database's records, by slot, as a generator stores them: the texts back
// to back in one buffer. A database keeps one set for its records' handles; MakeIndexFile
// makes its own for keys that it reads more than once, which leaves the database's keys as
// they were.
class IndexKeys {
 public:
  // Drops every key and makes room for `slotCount` slots and, without growing, `textBytes` of
  // key text: room asked for is not memory used until filled.
  void Clear(std::size_t slotCount = 0, std::size_t textBytes = 0);
  // Returns slot's key, empty when none was stored.
  std::string_view KeyOf(std::uint32_t slot) const;
  // Returns slot's key up to its first NUL (all of it when it holds none): the part that sorts.
  std::string_view TextOf(std::uint32_t slot) const;
  // Stores slot's key. Raises 0x2000b when the key texts would pass 4 GiB.
  void Set(std::uint32_t slot, std::string_view key);
  // Gives slot `to` the key of slot `from`, as a database closes gaps in its list.
  void Move(std::uint32_t from, std::uint32_t to);
  // Forgets the keys of slots from `slotCount` on.
  void Truncate(std::size_t slotCount);

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t textLength = 0;  // before the first NUL
  };

  platform::PageVector<Span> spans_;
  std::basic_string<char, std::char_traits<char>, platform::PageAllocator<char>> text_;
};
