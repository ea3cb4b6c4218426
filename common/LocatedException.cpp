/*
 * Takes its strings by value and moves them in; the report is put together only when Describe is
 * called.
 */
#include "common/LocatedException.h"

#include "common/FormatText.h"

LocatedException::LocatedException(std::string file, int line, std::uint32_t code, std::string message)
    : file_(std::move(file)), line_(line), code_(code), message_(std::move(message)) {}

std::string LocatedException::Describe() const {
  return FormatText("An error has occurred:\n%s\nError code 0x%x in %s, line %i", message_.c_str(),
                    static_cast<unsigned>(code_), file_.c_str(), line_);
}
