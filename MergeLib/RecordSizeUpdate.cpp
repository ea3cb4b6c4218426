#include "MergeLib/RecordSizeUpdate.h"

#include "DbLib/ZelDb.h"
#include "common/MessageSink.h"

bool UpdateRecordSize(const std::string& name, platform::Platform& os) {
  FileImage image(os);
  image.Open(name);
  ZelDb dex(os);
  dex.Open(image);
  const std::int32_t oldSize = dex.GetHeader()->GetRecordSize();
  const std::int32_t newSize = dex.GetTemplate().GetRecordSize();
  if (oldSize == newSize) return false;
  dex.ExpandRecordSize();
  image.Close();
  dex.Write(name);
  MessageSink::Instance().Print("Modified record size of %s from %i to %i bytes\n", name.c_str(), oldSize,
                                newSize);
  return true;
}
