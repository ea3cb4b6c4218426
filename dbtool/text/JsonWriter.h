#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes one JSON document, indented by two spaces, into a text that the caller takes in
// pieces (TakeText) or whole. The caller pairs every Begin with its End and gives each member
// of an object its Key first; the writer places the commas.
class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // Names the next member of the current object.
  void Key(std::string_view name);

  // Writes text that is already UTF-8 (paths, messages).
  void String(std::string_view text);
  // Writes text from the simulator's files, Windows-1252, converted to UTF-8, so the document
  // stays valid UTF-8 whatever the bytes.
  void Windows1252String(std::string_view text);
  void Number(std::int64_t value);
  // Writes the shortest decimal that reads back to the same double; null for NaN and the
  // infinities, which JSON cannot hold.
  void Number(double value);
  void Bool(bool value);
  void Null();

  // Returns what was written since the last call and forgets it; a document ends with "\n".
  std::string TakeText();

 private:
  void Open(char bracket);
  void Close(char bracket);
  // Puts the comma and line break that come before a value.
  void BeforeValue();
  void Quoted(std::string_view text);

  std::string text_;
  std::string converted_;         // Windows1252String's UTF-8, kept to reuse its memory
  std::vector<bool> hasMembers_;  // per open object or array: whether a value is in it yet
  bool afterKey_ = false;
};
