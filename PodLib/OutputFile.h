#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"

// What OutputFile::Create does with the temporaries of its target that an interrupted run left.
enum class Leftovers {
  kKeep,    // another run may be writing the same folder: its temporaries are not ours to touch
  kRemove,  // one run at a time writes this file (the installation's files, a DEX file the merge
            // rewrites): a temporary of it can only be left over, and goes
};

// What a committed file must outlast.
enum class Durability {
  kPowerCut,  // flushed to stable storage before the move, and the move flushed after it
  kKill,      // moved into place unflushed: whole after a killed process, not always after a
              // power cut; for a note that a later commit makes durable
};

// One output file, written under a temporary name beside its target and moved over the
// target by Commit() only when complete and on stable storage. Until then the target keeps
// its old content; an uncommitted temporary is removed on failure and on destruction (best
// effort: a failing removal is ignored). Failures name the target, never the temporary.
//
// Every few megabytes written are handed to the disk at once (Platform::StartWriteBack), so that
// the system writes the file while the rest is made, and the flush before the move finds little
// left to wait for; what is on stable storage, and when, stays as said above.
//
// The temporary is a new file made for this object alone, the target's name followed by
// ".<number>.NEW" with the lowest number that names nothing yet: it is never an existing file
// or a link, so nothing is written through a stranger's file or over another output's.
class OutputFile {
 public:
  // How many bytes are written before they are handed to the disk.
  static constexpr std::size_t kWriteBackChunk = std::size_t{8} << 20;

  explicit OutputFile(platform::Platform& os = platform::Default());
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary for `targetPath`, dropping any file begun before; with
  // Leftovers::kRemove first removes the temporaries of `targetPath` that are there already.
  // Returns the system's code (a failed listing or removal of leftovers included); the caller
  // raises with its own message, naming the target.
  [[nodiscard]] platform::Status Create(const std::string& targetPath,
                                        Leftovers leftovers = Leftovers::kKeep);
  // Appends `bytes`, more than kWriteBackChunk of them in pieces of that size. Raises "Unable
  // to write to %s" with the system's code, and then the temporary is gone.
  void Write(std::span<const std::byte> bytes);
  // Flushes, closes and moves the temporary over the target, then flushes the target's
  // directory; with Durability::kKill only closes and moves. Raises "Unable to write to %s",
  // and then the temporary is gone and the target is untouched, or already the whole new file
  // when only the directory flush failed.
  void Commit(Durability durability = Durability::kPowerCut);
  // Write and Commit for a caller that raises with its own message: each returns the system's
  // code, with the same state on failure.
  [[nodiscard]] platform::Status TryWrite(std::span<const std::byte> bytes);
  [[nodiscard]] platform::Status TryCommit(Durability durability = Durability::kPowerCut);

 private:
  // Removes every file in the directory of `targetPath` that bears a name Create gives its
  // temporaries, in any letter case. Returns the first failure.
  platform::Status RemoveLeftovers(const std::string& targetPath);
  // Closes and removes the temporary, ignoring failures. Never raises.
  void Discard();

  platform::Platform& os_;
  std::string target_;                              // as given to Create
  std::string temporary_;                           // "" when there is none to clean up
  platform::WriteHandle file_ = platform::kNoFile;  // open between Create and Commit
  std::uint64_t written_ = 0;                       // bytes written to the temporary
  std::uint64_t writeBackStart_ = 0;  // the bytes before it are on their way to disk already
};
