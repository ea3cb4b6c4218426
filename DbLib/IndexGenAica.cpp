#include "DbLib/IndexGenAica.h"

IndexGenAica::IndexGenAica(const ZelDb& database) : IndexGen("aica", database.GetTemplate().GetField("aica").width) {}

void IndexGenAica::MakeKey(ZelDbRecord& record) const {
  std::string key = record.GetFieldText("aica");
  if (key.size() == 2) key = record.GetFieldText("afaa");
  record.SetKey(std::move(key));
}
