#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/Platform.h"

// The write steps that PosixPlatform and the stored-directory file share.
namespace platform {

// Writes every byte of `bytes` to `descriptor`, continuing after short writes and signals.
Status WriteFully(int descriptor, std::span<const std::byte> bytes);
// Brings the entries of `directory` (a POSIX path) to stable storage, so that a rename or a
// creation in it survives a crash.
Status SyncDirectory(const std::string& directory);

}  // namespace platform
