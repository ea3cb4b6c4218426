/*
 * Words a caught error as the message of a finding.
 */
#include "dbtool/checks/Findings.h"

#include "common/FormatText.h"
#include "platform/Platform.h"

std::string Findings::ProblemText(const LocatedException& error) {
  if (error.Code() == platform::kErrorFileNotFound || error.Code() == platform::kErrorPathNotFound)
    return "missing";
  // Trailing newlines go so that the code stays on the message's line: "Bad\n" with 0x30001 gives
  // "Bad (error 0x30001)".
  std::string message = error.Message();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return FormatText("%s (error 0x%X)", message.c_str(), error.Code());
}
