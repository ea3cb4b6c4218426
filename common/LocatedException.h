#pragma once

#include <cstdint>
#include <string>

// The one error type: every failure anywhere ends the run as one of these, raised through
// RAISE (common/Raise.h) so that it names the source file and line that detected it.
class LocatedException {
 public:
  LocatedException(std::string file, int line, std::uint32_t code, std::string message);

  // Returns the report: "An error has occurred:", the message, then the code and the raise site.
  std::string Describe() const;

  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  std::uint32_t Code() const { return code_; }
  const std::string& Message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::uint32_t code_;
  std::string message_;
};
