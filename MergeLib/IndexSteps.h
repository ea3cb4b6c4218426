#pragma once

#include "MergeLib/IndexRebuild.h"

// The index step of each database that has index files (the routes have none).
extern const IndexStep kAirportIndex;
extern const IndexStep kIlsIndex;
extern const IndexStep kRunwayIndex;
extern const IndexStep kCommIndex;
extern const IndexStep kNavaidIndex;
extern const IndexStep kObstructionIndex;
extern const IndexStep kWaypointIndex;
