// The index files of each database, the generators that key them and their filters.
#include "MergeLib/IndexSteps.h"

namespace {
using Kind = GeneratorDefinition::Kind;
}  // namespace

// Constant tables that drive the index rebuild: a progress line, the key generators, and the files
// to write in order. The number after a file name is a position in that step's own generator list,
// counted from 0, so inserting or moving a generator means renumbering the files. The files' own
// order matters too, since packing orders elsewhere name index files by their place here.
const IndexStep kAirportIndex = {
    "Rebuilding Airport index\n",
    {{Kind::kField, "akey"},
     {Kind::kField, "actr"},
     {Kind::kField, "afaa"},
     {Kind::kField, "anam"},
     {Kind::kLatLon, "alat", "alon"},
     {Kind::kMulti, "actr", "asta"},
     {Kind::kAica}},
    {{"AIRPORT.DBI", 0},
     {"APRTCTRY.DBI", 1},
     {"APRTFAA.DBI", 2},
     {"APRTNAME.DBI", 3},
     {"APRTGLOB.DBI", 4},
     {"APRTSTAT.DBI", 5},
     {"APRTICAO.DBI", 6}},
};

// The last two files share the latitude and longitude generator; only ILSLOCAL.DBI is filtered, by
// mask 0x40 on ityp.
const IndexStep kIlsIndex = {
    "Rebuilding ILS index\n",
    {{Kind::kMulti, "iapt", "irwy"}, {Kind::kLatLon, "ilat", "ilon"}},
    {{"ILS.DBI", 0}, {"ILSGLOB.DBI", 1}, {"ILSLOCAL.DBI", 1, "ityp", 0x40}},
};

const IndexStep kRunwayIndex = {
    "Rebuilding Runway index\n",
    {{Kind::kField, "rapt"}},
    {{"RUNWAY.DBI", 0}},
};

const IndexStep kCommIndex = {
    "Rebuilding Comm index\n",
    {{Kind::kField, "capt"}, {Kind::kLatLon, "clat", "clon"}},
    {{"COMM.DBI", 0}, {"COMMGLOB.DBI", 1}},
};

// Three generators serve five files: positions 1 and 2 are each used twice, with mask 8 for one
// file and mask 1 for the other.
const IndexStep kNavaidIndex = {
    "Rebuilding Navaid index\n",
    {{Kind::kLatLon, "nlat", "nlon"}, {Kind::kField, "naid"}, {Kind::kField, "nnam"}},
    {{"NAVAID.DBI", 0},
     {"NAVNDBID.DBI", 1, "ntyp", 8},
     {"NAVNDBNM.DBI", 2, "ntyp", 8},
     {"NAVVORID.DBI", 1, "ntyp", 1},
     {"NAVVORNM.DBI", 2, "ntyp", 1}},
};

const IndexStep kObstructionIndex = {
    "Rebuilding Obstruction index\n",
    {{Kind::kLatLon, "olat", "olon"}},
    {{"OBSTGLOB.DBI", 0}},
};

const IndexStep kWaypointIndex = {
    "Rebuilding Waypoint index\n",
    {{Kind::kLatLon, "wlat", "wlon"}, {Kind::kField, "wkey"}, {Kind::kField, "wnam"}},
    {{"WAYPOINT.DBI", 0}, {"WAYKEY.DBI", 1}, {"WPTNAME.DBI", 2}},
};
