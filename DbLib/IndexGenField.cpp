#include "DbLib/IndexGenField.h"

IndexGenField::IndexGenField(const ZelDb& database, const std::string& field)
    : IndexGen(field, database.GetTemplate().GetField(field).width) {}

void IndexGenField::MakeKey(ZelDbRecord& record) const { record.SetKey(record.GetFieldText(GetName())); }
