#include "app/RunLoop.h"

#include <span>

#include "MergeLib/DexMerger.h"
#include "app/CommandLine.h"
#include "app/Console.h"
#include "common/FailedAllocation.h"
#include "common/LocatedException.h"
#include "common/MessageSink.h"
#include "common/Pause.h"
#include "platform/ExitStatus.h"

namespace {

constexpr int kUsageStatus = 1;

// Records in the history that the run stopped at the error `code`. The error is what the run
// reports: when the record cannot be written too, it stays "unfinished".
void RecordStop(DexMerger& merger, std::uint32_t code) {
  try {
    RaisingFailedAllocations([&] { merger.EndRun({RunEnding::Kind::kStopped, code}); });
  } catch (const LocatedException&) {
  }
}

// The merger holds the installation lock; it is gone before any pause, so a run that waits
// for a key holds up no other run.
void MergeAll(const CommandLine& commandLine, platform::Platform& os) {
  DexMerger merger(SwitchNames(commandLine), commandLine.names, os);
  try {
    RaisingFailedAllocations([&] {
      const std::vector<std::string>& names = commandLine.names;
      for (std::size_t i = 0; i < names.size(); ++i) {
        merger.Setup();
        merger.MergeDex(names[i], commandLine.merge, std::span(names).subspan(i + 1));
      }
    });
  } catch (const LocatedException& error) {
    RecordStop(merger, error.Code());
    throw;
  }
  merger.EndRun({RunEnding::Kind::kMerged});
}

}  // namespace

int RunProgram(std::span<const std::string> arguments, platform::Platform& os) {
  PrintBanner();
  CommandLine commandLine;
  try {
    if (arguments.empty() || !ParseArguments(arguments, commandLine, os)) {
      PrintUsage();
      // A shortcut that runs "kalvoreth -PX" alone would otherwise close before it can be read.
      Pause(commandLine.pause.onError, os);
      return kUsageStatus;
    }
    RaisingFailedAllocations([&] { MergeAll(commandLine, os); });
  } catch (const LocatedException& error) {
    MessageSink::Instance().Print("%s\n", error.Describe().c_str());
    MessageSink::Flush();  // the report shows at once, paused or not
    Pause(commandLine.pause.onError, os);
    return platform::ExitStatusForError(error.Code());
  }
  MessageSink::Flush();
  Pause(commandLine.pause.onExit, os);
  return 0;
}
