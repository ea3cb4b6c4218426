// kalvoreth-db associate: makes DEX files open with kalvoreth for the current user.
#include <cstdio>
#include <string>

#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/Commands.h"
#include "platform/FileAssociation.h"

namespace {

// Opened, a DEX file is merged, pausing at the end so that its window stays to be read; its
// Preview draws the changes beside it (FILE.DEX.svg) without changing anything.
platform::FileType DexFileType() {
  const std::string file(platform::kFileArgument);
  return {".dex",
          "Kalvoreth.DexFile",
          "Vantra II navigation update",
          {{"open", "", platform::ProgramBesideThisOne("kalvoreth"), {"-PX", file}},
           {"preview",
            "Preview",
            platform::ProgramBesideThisOne("kalvoreth-db"),
            {"preview", "--svg", file + ".svg", file}}}};
}

}  // namespace

int RunAssociate(const CommandContext& context) {
  const platform::FileType type = DexFileType();
  const bool remove = context.arguments.Has("--remove");
  const platform::Status status =
      remove ? platform::UnregisterFileType(type) : platform::RegisterFileType(type);
  if (status == platform::kErrorNotSupported) {
    std::fprintf(stderr, "kalvoreth-db associate: this command is for Windows only\n");
    return kUsageStatus;
  }
  const std::string& program = type.commands.front().program;
  if (status != platform::kOk) {
    if (remove) RAISE(status, "Unable to remove the association of %s files", type.extension.c_str());
    RAISE(status, "Unable to associate %s files with %s", type.extension.c_str(), program.c_str());
  }
  if (remove) {
    MessageSink::Instance().Print("%s files are no longer associated with kalvoreth\n",
                                  type.extension.c_str());
  } else {
    MessageSink::Instance().Print("%s files now open with %s -PX, and offer Preview, for this user\n",
                                  type.extension.c_str(), program.c_str());
  }
  return kSuccessStatus;
}
