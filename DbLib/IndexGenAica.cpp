/*
 * Looks its fields up in each record's own template when making a key.
 */
#include "DbLib/IndexGenAica.h"

IndexGenAica::IndexGenAica(const ZelDb& database)
    : IndexGen("aica", database.GetTemplate().GetField("aica").width),
      icao_(database.GetTemplate(), "aica"),
      faa_(database.GetTemplate(), "afaa") {}

std::string IndexGenAica::KeyFor(const ZelDbRecord& record) const {
  std::string key = record.GetFieldText(icao_.IndexIn(record.Template()));
  // Exactly 2 characters switch fields; an empty or three-character text stays the key.
  if (key.size() == 2) key = record.GetFieldText(faa_.IndexIn(record.Template()));
  return key;
}
