/*
 * Copies one field's text into the record's key, locating the field through the record's own
 * template.
 */
#include "DbLib/IndexGenField.h"

IndexGenField::IndexGenField(const ZelDb& database, const std::string& field)
    : IndexGen(field, database.GetTemplate().GetField(field).width), field_(database.GetTemplate(), field) {}

void IndexGenField::MakeKey(ZelDbRecord& record) const {
  record.SetKey(record.GetFieldText(field_.IndexIn(record.Template())));
}
