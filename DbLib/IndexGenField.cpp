/*
 * Takes the key from one field, looked up in the record's own template rather than the database's.
 */
#include "DbLib/IndexGenField.h"

IndexGenField::IndexGenField(const ZelDb& database, const std::string& field)
    : IndexGen(field, database.GetTemplate().GetField(field).width), field_(database.GetTemplate(), field) {}

std::string IndexGenField::KeyFor(const ZelDbRecord& record) const {
  return record.GetFieldText(field_.IndexIn(record.Template()));
}
