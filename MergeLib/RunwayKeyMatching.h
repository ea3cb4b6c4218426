#pragma once

#include <string>
#include <vector>

class MergeListener;
class MergeWorkspace;

// One DEX runway that takes the key of the database's runway with its airport and runway id.
struct RunwayKeyChange {
  std::string oldKey;
  std::string newKey;
  std::string airport;
  std::string runway;
};

// -R, for a runway DEX file: gives every DEX runway the key of the database's runway with the
// same airport and runway id, and has `workspace` rewrite the file in its place when a key
// changed ("Replacing runway key %s with %s for airport %s runway %s" for each change, in the
// order that comparing every pair of runways would make them). Files for other databases are
// left alone, silently. Raises 0x2000a for a template without one of the three fields, 0x20007
// for a key that is not a text field, and 0x20005 when keys changed in a file whose record size
// is not its template's: the file is then left as it was.
void MatchRunwayKeys(const std::string& name, MergeWorkspace& workspace, MergeListener& listener);
