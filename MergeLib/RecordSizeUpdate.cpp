#include "MergeLib/RecordSizeUpdate.h"

#include "DbLib/ZelDb.h"
#include "common/MessageSink.h"

bool UpdateRecordSize(const std::string& name, platform::Platform& os) {
  FileImage image(os);
  image.Open(name);
  ZelDb dex(os);
  dex.Open(image);
  const std::optional<RecordSizeChange> change = FitRecordSize(dex);
  if (!change) return false;
  image.Close();
  dex.Write(name, Leftovers::kRemove);
  MessageSink::Instance().Print("Modified record size of %s from %i to %i bytes\n", name.c_str(),
                                change->from, change->to);
  return true;
}

std::optional<RecordSizeChange> FitRecordSize(ZelDb& dex) {
  const RecordSizeChange change{dex.GetHeader()->GetRecordSize(), dex.GetTemplate().GetRecordSize()};
  if (change.from == change.to) return std::nullopt;
  dex.ExpandRecordSize();
  return change;
}
