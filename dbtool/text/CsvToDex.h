#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "DbLib/ZelDbTemplate.h"
#include "dbtool/text/DexFileBuilder.h"

// Converts the CSV text `csv` into the records of a DEX file for the database `stem` laid out
// by `dbTemplate`, as make-dex does: the first row names template fields (and perhaps the
// column *), every further row is one record, starting blank and taking its cells converted
// strictly (text from UTF-8 to Windows-1252); a row with * in the * column is a deletion of its
// key, whose other cells may be empty. `csvPath` names the file in
// messages. Raises the CSV reader's 0x40101, and 0x40102 to 0x40107 for a column, cell count,
// value, missing key or deletion that cannot be taken.
DexFileBuilder DexFromCsv(std::span<const std::byte> csv, const std::string& csvPath,
                          const ZelDbTemplate& dbTemplate, const std::string& stem);
