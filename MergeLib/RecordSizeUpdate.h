#pragma once

#include <cstdint>
#include <string>

class MergeListener;
class MergeWorkspace;

// The record sizes of a DEX file that -S brings to its template's.
struct RecordSizeChange {
  std::int32_t from;  // the header's
  std::int32_t to;    // the template's
};

// -S: brings DEX file `name` to its template's record size when the two differ: records are
// cut or padded with zero bytes, and `workspace` rewrites the file in its place ("Modified
// record size of %s from %i to %i bytes"). Returns whether it was rewritten. Raises 0x20004 for
// a database file whose sizes differ.
bool UpdateRecordSize(const std::string& name, MergeWorkspace& workspace, MergeListener& listener);
