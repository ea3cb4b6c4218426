// kalvoreth-db set-dir: stores the simulator directory where kalvoreth looks for it.
#include <string>

#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "platform/AbsolutePath.h"

int RunSetDir(const CommandContext& context) {
  // A relative directory would be taken for a stale one by every later run.
  const std::string directory = platform::AbsolutePath(context.arguments.Operands().front());
  RequireSimulatorProgram(directory, context.os);
  const std::string store = context.os.SimulatorDirectoryStore();
  if (const platform::Status status = context.os.StoreSimulatorDirectory(directory); status != platform::kOk)
    RAISE(status, "Unable to store the simulator directory in %s", store.c_str());
  MessageSink::Instance().Print("Stored %s in %s\n", directory.c_str(), store.c_str());
  if (const platform::SimulatorDirectorySetting named = context.os.ExplicitSimulatorDirectory();
      !named.directory.empty())
    MessageSink::Instance().Print("While %s is set, kalvoreth takes %s instead\n", named.source.c_str(),
                                  named.directory.c_str());
  return kSuccessStatus;
}
