/*
 * Supplies the default empty key, for which the index writer makes no entry.
 */
#include "DbLib/IndexGen.h"

IndexGen::IndexGen(std::string name, std::int32_t width) : name_(std::move(name)), width_(width) {}

std::string IndexGen::KeyFor(const ZelDbRecord& /*record*/) const { return {}; }
