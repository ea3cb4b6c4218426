/*
 * Builds eight sample aviation databases as tables with their rows. Each database pairs a column
 * table with hand-written rows, up to two further groups of additions, a function that makes
 * generated record number n, and a function that changes a row in place for a revision. Airports,
 * navaids, waypoints and obstructions stand alone, while runways, frequencies and ILS records take
 * their positions from the airports and routes take theirs from navaids and waypoints, so those
 * are filled afterwards. Generated rows come from a random stream seeded by database name and
 * index, and rebuild the airport they belong to instead of looking it up. The order of rows and of
 * random draws is therefore part of the data: changing either changes later values.
 */
#include "tools/SampleDatabases.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "tools/SampleRandom.h"

// Hand-written records are real places with coordinates rounded to about a hundred metres;
// frequencies, idents and other details are plausible rather than current. Generated records
// fill larger installations for benchmarks and end-to-end tests.

namespace {

constexpr std::uint64_t kSeed = 0x4B41'4C56'5341'4D50;  // fixed: every run makes the same data

// Returns the numbers for generated record `index` of the database `stem`: each record
// depends on its index alone, so the records of a small installation are those of a larger
// one, and a DEX can name records that the installation lacks.
SampleRandom RandomFor(std::string_view stem, std::int64_t index) {
  // The stem is hashed so that databases sharing an index still get different streams;
  // MakeGeneratedAirport and GeneratedAirportRow rely on this by using the two stems AIRPORT and
  // AIRPORT-DETAIL for one airport.
  std::uint64_t hash = 0xCBF2'9CE4'8422'2325;  // FNV-1a
  // The cast keeps a char above 0x7F from being sign-extended into the upper bits, which would
  // make the hash depend on whether char is signed. The product wraps modulo 2^64, as unsigned
  // arithmetic allows.
  for (const char letter : stem) hash = (hash ^ static_cast<unsigned char>(letter)) * 0x0100'0000'01B3;
  // The multiplier is odd, so distinct indexes give distinct products modulo 2^64 and no two
  // records of one stem start from the same seed. Index 0 contributes nothing and leaves the seed
  // mixed with the hash alone.
  return SampleRandom(kSeed ^ hash ^ (static_cast<std::uint64_t>(index) * 0x9E37'79B9'7F4A'7C15));
}

// Gives the multiple of step nearest to value, with halves going away from zero. The result is
// still a binary double, so 0.1 or 0.0001 steps are approximated; step must not be zero.
double Round(double value, double step) { return std::round(value / step) * step; }

// Writes value with a fixed number of digits, most significant first, so keys of one database have
// equal length and sort in index order. Base36(37, 4) takes remainder 1, then remainder 1 again,
// and leaves the other places at 0: "0011". The value must not be negative, since the remainder is
// used as an array index.
std::string Base36(std::int64_t value, int digits) {
  static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[static_cast<std::size_t>(value % 36)];
    value /= 36;
  }
  // Something is left here if the value needed more digits. The leading part would then be missing
  // and two records could share a key; four digits reach 1,679,615.
  assert(value == 0);
  return text;
}

// Pads to at least two characters, as runway identifiers need: 4 gives "04" and 22 gives "22".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Takes count numbers from the stream, so a change of count also shifts what the caller draws
// afterwards.
std::string Letters(SampleRandom& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('A' + random.Below(26));
  return text;
}

// Returns the five-letter name number `index` of a fixed scrambled order of all 26^5 names,
// so that distinct indexes give distinct names that do not look sequential.
std::string FiveLetterName(std::int64_t index) {
  // 26^5 is 11,881,376, and an index at or beyond it starts the names over. The product in the
  // next step stays below 10^14, far inside 64 bits.
  constexpr std::int64_t kNameCount = 26 * 26 * 26 * 26 * 26;
  // The name count has only the prime factors 2 and 13, so a multiplier sharing neither maps the
  // indexes one to one onto the names. A multiplier with such a factor would make names repeat
  // early. Index 0 gives 1,234,567, spelled "CSGHJ"; index 1 gives 8,603,354, spelled "SVMWG".
  std::int64_t value =
      (index % kNameCount * 7'368'787 + 1'234'567) % kNameCount;  // odd, not a multiple of 13
  std::string name(5, 'A');
  // Each remainder is the rightmost letter still to be written, so the name is filled from its
  // end.
  for (int i = 4; i >= 0; --i) {
    name[static_cast<std::size_t>(i)] = static_cast<char>('A' + value % 26);
    value /= 26;
  }
  return name;
}

// The array length is deduced from the argument, so a list can grow without a change here. Growing
// one does alter which entry a given record draws.
template <std::size_t n>
const char* Pick(SampleRandom& random, const std::array<const char*, n>& choices) {
  return choices[static_cast<std::size_t>(random.Below(static_cast<int>(n)))];
}

// There are at most 24 * 20 = 480 names, so large installations repeat them; records must be told
// apart by key and not by name. The longest, such as "Silverfield", has 11 letters, which leaves
// room in the name and city columns for the words callers append.
std::string PlaceName(SampleRandom& random) {
  static constexpr std::array<const char*, 24> kStarts = {
      "Ash",   "Bel", "Cal",  "Dun", "Elm",    "Fair",  "Glen",  "Hal",  "Iron", "Kings", "Lake", "Mill",
      "North", "Oak", "Pine", "Red", "Silver", "Stone", "Thorn", "West", "Wood", "Clear", "High", "Long"};
  static constexpr std::array<const char*, 20> kEnds = {
      "bury",  "field", "ford", "gate",  "ham",  "haven", "hill",  "mont", "moor", "port",
      "ridge", "ton",   "vale", "ville", "wick", "wood",  "brook", "dale", "view", "stead"};
  return std::string(Pick(random, kStarts)) + Pick(random, kEnds);
}

// One entry pairs a country code with six states to choose from. Unused places hold "" instead of
// being left out, so a draw from 0 to 5 is a valid index for any entry.
struct Country {
  const char* code;
  std::array<const char*, 6> states;  // "" where the country has none in these records
};

const Country& PickCountry(SampleRandom& random) {
  // US fills two of the twelve entries, which gives it twelve states and makes it come up about
  // twice as often as another country. The table is static, so the returned reference stays valid
  // after the call.
  static const std::array<Country, 12> kCountries = {{
      {"US", {"NY", "TX", "CA", "OH", "MT", "FL"}},
      {"US", {"WA", "CO", "IL", "PA", "GA", "AZ"}},
      {"CA", {"ON", "BC", "QC", "AB", "MB", "NS"}},
      {"AU", {"NSW", "VIC", "QLD", "WA", "SA", "TAS"}},
      {"BR", {"SP", "RJ", "MG", "BA", "PR", "RS"}},
      {"GB", {"", "", "", "", "", ""}},
      {"FR", {"", "", "", "", "", ""}},
      {"DE", {"", "", "", "", "", ""}},
      {"SE", {"", "", "", "", "", ""}},
      {"JP", {"", "", "", "", "", ""}},
      {"ZA", {"", "", "", "", "", ""}},
      {"AR", {"", "", "", "", "", ""}},
  }};
  return kCountries[static_cast<std::size_t>(random.Below(static_cast<int>(kCountries.size())))];
}

// A point of the generated world: land and sea alike, away from the poles.
std::pair<double, double> PickPosition(SampleRandom& random) {
  // Four decimals of a degree are about 11 metres of latitude. The bounds of latitude also matter
  // to GeneratedRouteRow, which walks up to seven degrees away from a position drawn here.
  const double latitude = Round(random.Between(-55.0, 70.0), 0.0001);
  const double longitude = Round(random.Between(-180.0, 180.0), 0.0001);
  return {latitude, longitude};
}

// A generated airport. Generated runways, frequencies and ILS records belong to these
// airports, so that an installation made with enough airports holds the airports of all of
// them; with fewer, those records name airports that the airport database lacks.
struct GeneratedAirport {
  // "X" and four base-36 digits of the airport number; the rows for runways, frequencies and ILS
  // put this in their airport column and at the front of their own keys.
  std::string key;
  std::string icao;
  // Filled for US airports and left empty for the others.
  std::string faa;
  std::string name;
  std::string city;
  std::string state;
  std::string country;
  double latitude = 0;
  double longitude = 0;
  std::int32_t elevation = 0;
  double variation = 0;  // magnetic, degrees east
  int firstRunway = 1;   // the lower number of its first runway, 1 to 18
};

// Depends on the airport number alone, so the runway, frequency and ILS generators can each call
// it and get the same airport without sharing a list. The fields are drawn one after another from
// one stream: a new draw in the middle changes what follows it for every generated airport.
// Further details belong in another stream, as in GeneratedAirportRow.
GeneratedAirport MakeGeneratedAirport(int airport) {
  SampleRandom random = RandomFor("AIRPORT", airport);
  GeneratedAirport result;
  result.key = "X" + Base36(airport, 4);
  const Country& country = PickCountry(random);
  result.country = country.code;
  // The number is drawn even for a country without states, where it picks an empty string.
  result.state = country.states[static_cast<std::size_t>(random.Below(6))];
  result.city = PlaceName(random);
  static constexpr std::array<const char*, 6> kKinds = {" Municipal", " Regional", " County",
                                                        " Intl",      " Airfield", ""};
  result.name = result.city + Pick(random, kKinds);
  if (result.country == "US") {
    // Small US fields have only an FAA id; their ICAO field holds just the region.
    result.faa = std::to_string(random.Below(10)) + Letters(random, 1) + std::to_string(random.Below(10));
    // About one US airport in four gets a region from "K1" to "K7" here, the two-character form
    // that the ICAO column allows for. The rest repeat the key, as airports abroad do.
    result.icao = random.Below(4) == 0 ? "K" + std::to_string(1 + random.Below(7)) : result.key;
  } else {
    result.icao = result.key;
  }
  std::tie(result.latitude, result.longitude) = PickPosition(random);
  // Gives -50 to 5949 feet, so fields below sea level occur.
  result.elevation = random.Below(6000) - 50;
  result.variation = Round(random.Between(-20.0, 20.0), 0.1);
  result.firstRunway = 1 + random.Below(18);
  return result;
}

// The runway numbers of runway `runway` (0 or 1) of a generated airport: the second crosses
// the first.
std::pair<int, int> GeneratedRunwayNumbers(const GeneratedAirport& airport, int runway) {
  // Adding 9 turns the runway by 90 degrees, and the remainder keeps the number within 1 to 18.
  // First runway 4 gives (3 + 9) % 18 + 1 = 13, while 13 gives 21 % 18 + 1 = 4. The two numbers of
  // an airport thus always differ, which keeps the runway keys distinct.
  const int number = runway == 0 ? airport.firstRunway : (airport.firstRunway - 1 + 9) % 18 + 1;
  // The opposite end points 180 degrees away, which is 18 more, so it falls within 19 to 36.
  return {number, number + 18};
}

// ---------------------------------------------------------------------------------------
// AIRPORT

SampleTable AirportTable() {
  // Each entry gives the column's name, width, type letter and description. Rows list their values
  // in this order, so a column inserted here needs a value at the same place in every row and
  // generator. The trailing true marks the coordinate columns: they are described in arc-seconds,
  // while the rows in this document hold degrees. The other tables follow the same pattern.
  return SampleTable({
      {"akey", 6, 'C', "Airport key"},
      {"aica", 5, 'C', "ICAO identifier (two characters: the ICAO region only)"},
      {"afaa", 5, 'C', "FAA identifier"},
      {"anam", 40, 'C', "Name"},
      {"acty", 24, 'C', "City"},
      {"asta", 3, 'C', "State or province"},
      {"actr", 3, 'C', "Country"},
      {"alat", 8, 'D', "Latitude, arc-seconds north", true},
      {"alon", 8, 'D', "Longitude, arc-seconds east", true},
      {"aelv", 4, 'I', "Elevation, feet"},
      {"atyp", 4, 'I', "Use: 1 civil, 2 military, 3 joint"},
      {"alrw", 4, 'I', "Longest runway, feet"},
      {"amag", 8, 'D', "Magnetic variation, degrees east"},
  });
}

// key, ICAO, FAA, name, city, state, country, latitude, longitude (degrees), elevation, use,
// longest runway, magnetic variation
std::vector<SampleRow> AirportRows() {
  // The keys here are what AddRunways, AddComms and AddIls name, so an airport that they use
  // cannot be removed or rekeyed alone. The three fields with "K6" in the ICAO place use their FAA
  // identifier as key, since a region does not identify an airport.
  return {
      {"KJFK", "KJFK", "JFK", "John F Kennedy Intl", "New York", "NY", "US", 40.6398, -73.7789, 13, 1, 14511,
       -13.0},
      {"KLGA", "KLGA", "LGA", "La Guardia", "New York", "NY", "US", 40.7772, -73.8726, 21, 1, 7003, -13.0},
      {"KEWR", "KEWR", "EWR", "Newark Liberty Intl", "Newark", "NJ", "US", 40.6925, -74.1687, 18, 1, 11000,
       -12.8},
      {"KBOS", "KBOS", "BOS", "General Edward Lawrence Logan Intl", "Boston", "MA", "US", 42.3643, -71.0052,
       20, 1, 10083, -14.5},
      {"KORD", "KORD", "ORD", "Chicago O'Hare Intl", "Chicago", "IL", "US", 41.9786, -87.9048, 672, 1, 13000,
       -3.3},
      {"KMDW", "KMDW", "MDW", "Chicago Midway Intl", "Chicago", "IL", "US", 41.7860, -87.7524, 620, 1, 6522,
       -3.3},
      {"KATL", "KATL", "ATL", "Hartsfield-Jackson Atlanta Intl", "Atlanta", "GA", "US", 33.6367, -84.4281,
       1026, 1, 12390, -5.0},
      {"KDFW", "KDFW", "DFW", "Dallas-Fort Worth Intl", "Dallas-Fort Worth", "TX", "US", 32.8968, -97.0380,
       607, 1, 13401, 3.0},
      {"KDEN", "KDEN", "DEN", "Denver Intl", "Denver", "CO", "US", 39.8617, -104.6731, 5434, 1, 16000, 7.7},
      {"KLAX", "KLAX", "LAX", "Los Angeles Intl", "Los Angeles", "CA", "US", 33.9425, -118.4081, 128, 1,
       12923, 11.6},
      {"KSFO", "KSFO", "SFO", "San Francisco Intl", "San Francisco", "CA", "US", 37.6190, -122.3749, 13, 1,
       11870, 13.2},
      {"KSEA", "KSEA", "SEA", "Seattle-Tacoma Intl", "Seattle", "WA", "US", 47.4490, -122.3093, 433, 1, 11901,
       15.2},
      {"KMIA", "KMIA", "MIA", "Miami Intl", "Miami", "FL", "US", 25.7932, -80.2906, 8, 1, 13016, -6.5},
      {"KPHX", "KPHX", "PHX", "Phoenix Sky Harbor Intl", "Phoenix", "AZ", "US", 33.4343, -112.0116, 1135, 1,
       11489, 10.2},
      {"KSAN", "KSAN", "SAN", "San Diego Intl", "San Diego", "CA", "US", 32.7336, -117.1897, 17, 1, 9401,
       11.3},
      {"KNKX", "KNKX", "NKX", "Marine Corps Air Station Miramar", "San Diego", "CA", "US", 32.8684, -117.1426,
       477, 2, 12000, 11.3},
      {"1N7", "K6", "1N7", "Blairstown", "Blairstown", "NJ", "US", 40.9711, -74.9975, 372, 1, 3092, -12.6},
      {"3B3", "K6", "3B3", "Sterling", "Sterling", "MA", "US", 42.4259, -71.7929, 459, 1, 3086, -14.3},
      {"0B5", "K6", "0B5", "Turners Falls", "Montague", "MA", "US", 42.5914, -72.5228, 356, 1, 3200, -14.1},
      {"CYYZ", "CYYZ", "", "Toronto Pearson Intl", "Toronto", "ON", "CA", 43.6772, -79.6306, 569, 1, 11120,
       -10.4},
      {"CYVR", "CYVR", "", "Vancouver Intl", "Vancouver", "BC", "CA", 49.1939, -123.1844, 14, 1, 11500, 16.3},
      {"EGLL", "EGLL", "", "London Heathrow", "London", "", "GB", 51.4706, -0.4619, 83, 1, 12802, 0.5},
      {"EGKK", "EGKK", "", "London Gatwick", "London", "", "GB", 51.1481, -0.1903, 202, 1, 10879, 0.6},
      {"EGCC", "EGCC", "", "Manchester", "Manchester", "", "GB", 53.3537, -2.2750, 257, 1, 10000, -0.8},
      {"LFPG", "LFPG", "", "Paris Charles de Gaulle", "Paris", "", "FR", 49.0097, 2.5479, 392, 1, 13829, 1.8},
      {"LFPO", "LFPO", "", "Paris Orly", "Paris", "", "FR", 48.7233, 2.3794, 291, 1, 11975, 1.6},
      {"EDDF", "EDDF", "", "Frankfurt Main", "Frankfurt", "", "DE", 50.0333, 8.5706, 364, 1, 13123, 3.4},
      {"EDDM", "EDDM", "", "Munich", "Munich", "", "DE", 48.3538, 11.7861, 1487, 1, 13123, 4.0},
      {"EHAM", "EHAM", "", "Amsterdam Schiphol", "Amsterdam", "", "NL", 52.3086, 4.7639, -11, 1, 12467, 1.9},
      {"LEMD", "LEMD", "", "Adolfo Suarez Madrid-Barajas", "Madrid", "", "ES", 40.4719, -3.5626, 1998, 1,
       14268, 0.9},
      {"LIRF", "LIRF", "", "Rome Fiumicino", "Rome", "", "IT", 41.8003, 12.2389, 15, 1, 12795, 3.6},
      {"LSZH", "LSZH", "", "Zurich", "Zurich", "", "CH", 47.4647, 8.5492, 1416, 1, 12139, 3.1},
      {"RJTT", "RJTT", "", "Tokyo Haneda", "Tokyo", "", "JP", 35.5523, 139.7798, 35, 1, 11024, -7.6},
      {"YSSY", "YSSY", "", "Sydney Kingsford Smith", "Sydney", "NSW", "AU", -33.9461, 151.1772, 21, 1, 12999,
       12.8},
      {"SBGR", "SBGR", "", "Sao Paulo Guarulhos", "Sao Paulo", "SP", "BR", -23.4356, -46.4731, 2459, 1, 12139,
       -21.6},
      {"FAOR", "FAOR", "", "O R Tambo Intl", "Johannesburg", "", "ZA", -26.1392, 28.2460, 5558, 1, 14495,
       -19.0},
      {"NZAA", "NZAA", "", "Auckland", "Auckland", "", "NZ", -37.0081, 174.7917, 23, 1, 11926, 19.8},
  };
}

// Held apart from the main rows, but AirportPlaces reads this group as well, so runways or
// frequencies may be given to these airports. A key must not repeat one from AirportRows, because
// the later entry would replace the earlier one's place.
std::vector<SampleRow> AirportAdditions() {
  return {
      {"KBDL", "KBDL", "BDL", "Bradley Intl", "Windsor Locks", "CT", "US", 41.9389, -72.6832, 173, 1, 9510,
       -14.0},
      {"EGPH", "EGPH", "", "Edinburgh", "Edinburgh", "", "GB", 55.9500, -3.3725, 135, 1, 8386, -1.9},
      {"LOWW", "LOWW", "", "Vienna Schwechat", "Vienna", "", "AT", 48.1103, 16.5697, 600, 1, 11811, 4.6},
  };
}

// A third group, which only the airport, frequency and runway databases fill; the others pass an
// empty list.
std::vector<SampleRow> AirportLaterAdditions() {
  return {
      {"KPVD", "KPVD", "PVD", "Theodore Francis Green State", "Providence", "RI", "US", 41.7240, -71.4282, 55,
       1, 8700, -14.6},
      {"2B2", "K6", "2B2", "Plum Island", "Newburyport", "MA", "US", 42.7954, -70.8395, 11, 1, 2105, -14.9},
  };
}

SampleRow GeneratedAirportRow(int index) {
  const GeneratedAirport airport = MakeGeneratedAirport(index);
  // A stream of its own for the values that no other database needs, so that altering them leaves
  // MakeGeneratedAirport, and with it the generated runways, frequencies and ILS records,
  // unchanged.
  SampleRandom random = RandomFor("AIRPORT-DETAIL", index);
  const std::int32_t use = random.Below(10) == 0 ? 2 : 1;
  // Gives 1500 to 11,400 feet in whole hundreds.
  const std::int32_t longestRunway = 1500 + 100 * random.Below(100);
  return {airport.key,   airport.icao,    airport.faa,      airport.name,      airport.city,
          airport.state, airport.country, airport.latitude, airport.longitude, airport.elevation,
          use,           longestRunway,   airport.variation};
}

// ---------------------------------------------------------------------------------------
// COMM

SampleTable CommTable() {
  // The key joins airport and service, as in "KJFKTWR", so an airport can have one frequency for
  // each service.
  return SampleTable({
      {"ckey", 10, 'C', "Frequency key"},
      {"capt", 6, 'C', "Airport key"},
      {"ctyp", 5, 'C', "Service: TWR GND ATIS APP DEP CLD UNIC"},
      {"cnam", 28, 'C', "Call sign"},
      {"cfrq", 8, 'D', "Frequency, MHz"},
      {"clat", 8, 'D', "Latitude, arc-seconds north", true},
      {"clon", 8, 'D', "Longitude, arc-seconds east", true},
  });
}

// ---------------------------------------------------------------------------------------
// ILS

SampleTable IlsTable() {
  // The key joins airport and runway end, and marker beacons add "OM" or "MM" to stay distinct
  // from the localizer of that end. The flags column is one character wide and holds a raw byte of
  // bits, not a readable letter.
  return SampleTable({
      {"ikey", 10, 'C', "ILS key"},
      {"iapt", 6, 'C', "Airport key"},
      {"irwy", 4, 'C', "Runway identifier"},
      {"iidt", 5, 'C', "Ident"},
      {"ityp", 1, 'C',
       "Flags: 0x40 localizer, 0x20 glide slope, 0x10 DME, 0x08 outer marker, 0x04 middle marker"},
      {"ifrq", 8, 'D', "Frequency, MHz"},
      {"ihdg", 8, 'D', "Localizer course, degrees true"},
      {"igsa", 8, 'D', "Glide slope angle, degrees"},
      {"ilat", 8, 'D', "Latitude, arc-seconds north", true},
      {"ilon", 8, 'D', "Longitude, arc-seconds east", true},
      {"ielv", 4, 'I', "Elevation, feet"},
  });
}

// These bits must agree with the description of the flags column in IlsTable. They are combined
// with | and turned into the stored byte by Flag.
constexpr int kLocalizer = 0x40;
constexpr int kGlideSlope = 0x20;
constexpr int kDme = 0x10;
constexpr int kOuterMarker = 0x08;
constexpr int kMiddleMarker = 0x04;

// Stores the bits as a string of one character, to suit a character column. Localizer, glide slope
// and DME together are 0x70, which happens to print as "p"; an outer marker alone is 0x08, a
// control character. The combinations used here stay below 0x80, so they fit a signed char too.
std::string Flag(int bits) { return std::string(1, static_cast<char>(bits)); }

// ---------------------------------------------------------------------------------------
// NAVAID

SampleTable NavaidTable() {
  return SampleTable({
      {"nkey", 8, 'C', "Navaid key"},
      {"naid", 5, 'C', "Ident"},
      {"nnam", 24, 'C', "Name"},
      {"ntyp", 4, 'I', "Flags: 1 VOR, 2 DME, 4 TACAN, 8 NDB"},
      {"nfrq", 8, 'D', "Frequency: MHz for VOR and DME, kHz for NDB"},
      {"nlat", 8, 'D', "Latitude, arc-seconds north", true},
      {"nlon", 8, 'D', "Longitude, arc-seconds east", true},
      {"nelv", 4, 'I', "Elevation, feet"},
      {"nrng", 4, 'I', "Range, nautical miles"},
      {"nmag", 8, 'D', "Magnetic variation, degrees east"},
      {"nctr", 3, 'C', "Country"},
  });
}

// Values for the flags column of NavaidTable. A VORTAC is 1 | 4 = 5 and leaves the DME bit clear,
// so code that looks for distance information has to test for TACAN as well as DME.
constexpr std::int32_t kVor = 1;
constexpr std::int32_t kDmeOnly = 2;
constexpr std::int32_t kVorDme = 1 | 2;
constexpr std::int32_t kVortac = 1 | 4;
constexpr std::int32_t kNdb = 8;

// The key is ident and country together, as in "JFKUS", so one ident can serve in two countries
// but not twice in one. The arguments run in the order convenient for writing the list; country
// moves to the last column here.
SampleRow Navaid(const std::string& ident, const std::string& country, const std::string& name,
                 std::int32_t type, double frequency, double latitude, double longitude,
                 std::int32_t elevation, std::int32_t range, double variation) {
  return {ident + country, ident,     name,  type,      frequency, latitude,
          longitude,       elevation, range, variation, country};
}

// RouteRows finds these by ident without the country, so an ident used by a route should be unique
// among these rows and the waypoint names. Frequencies are in kHz for the NDB entries, such as
// 338.0 for Midway, and in MHz for the rest.
std::vector<SampleRow> NavaidRows() {
  return {
      Navaid("JFK", "US", "Kennedy", kVorDme, 115.90, 40.6329, -73.7714, 12, 40, -13.0),
      Navaid("LGA", "US", "La Guardia", kVorDme, 113.10, 40.7837, -73.8680, 20, 40, -13.0),
      Navaid("CRI", "US", "Canarsie", kVorDme, 112.30, 40.6125, -73.8242, 10, 40, -13.0),
      Navaid("DPK", "US", "Deer Park", kVorDme, 117.70, 40.7919, -73.3032, 120, 130, -13.0),
      Navaid("SAX", "US", "Sparta", kVortac, 115.70, 41.0677, -74.5383, 1410, 130, -12.0),
      Navaid("CMK", "US", "Carmel", kVorDme, 116.60, 41.2799, -73.5814, 690, 130, -13.0),
      Navaid("BDR", "US", "Bridgeport", kVorDme, 108.80, 41.1608, -73.1244, 10, 40, -14.0),
      Navaid("BOS", "US", "Boston", kVorDme, 112.70, 42.3574, -70.9896, 20, 40, -15.0),
      Navaid("ORD", "US", "Chicago O'Hare", kVorDme, 113.90, 41.9882, -87.9056, 680, 40, -3.0),
      Navaid("ATL", "US", "Atlanta", kVortac, 116.90, 33.6291, -84.4351, 1000, 130, -5.0),
      Navaid("LAX", "US", "Los Angeles", kVortac, 113.60, 33.9331, -118.4320, 180, 130, 12.0),
      Navaid("SFO", "US", "San Francisco", kVortac, 115.80, 37.6195, -122.3739, 10, 130, 14.0),
      Navaid("SEA", "US", "Seattle", kVortac, 116.80, 47.4354, -122.3097, 350, 130, 16.0),
      Navaid("MDW", "US", "Midway", kNdb, 338.0, 41.7742, -87.7360, 610, 25, -3.0),
      Navaid("BIG", "GB", "Biggin", kVorDme, 115.10, 51.3310, 0.0350, 600, 100, 0.0),
      Navaid("LON", "GB", "London", kVorDme, 113.60, 51.4871, -0.4672, 80, 100, 0.0),
      Navaid("OCK", "GB", "Ockham", kVorDme, 115.30, 51.3049, -0.4474, 300, 100, 0.0),
      Navaid("DET", "GB", "Detling", kVorDme, 117.30, 51.3040, 0.5973, 600, 100, 1.0),
      Navaid("MID", "GB", "Midhurst", kVorDme, 114.00, 51.0540, -0.6250, 800, 100, 0.0),
      Navaid("BNN", "GB", "Bovingdon", kVorDme, 113.75, 51.7262, -0.5500, 500, 100, 0.0),
      Navaid("LAM", "GB", "Lambourne", kVorDme, 115.60, 51.6461, 0.1517, 200, 100, 0.0),
      Navaid("EPM", "GB", "Epsom", kNdb, 316.0, 51.3192, -0.3706, 300, 25, 0.0),
      Navaid("WOD", "GB", "Woodley", kNdb, 352.0, 51.4530, -0.8780, 200, 25, 0.0),
      Navaid("CHT", "GB", "Chiltern", kNdb, 277.0, 51.6235, -0.5176, 600, 25, 0.0),
      Navaid("LCY", "GB", "London City", kDmeOnly, 111.15, 51.5036, 0.0553, 20, 25, 0.0),
      Navaid("RSY", "FR", "Rambouillet", kVorDme, 114.70, 48.6517, 1.9881, 540, 100, 1.0),
      Navaid("CGN", "FR", "Charles de Gaulle", kVorDme, 115.35, 49.0178, 2.5358, 390, 40, 1.0),
      Navaid("FFM", "DE", "Frankfurt", kVorDme, 114.20, 50.0536, 8.6375, 400, 100, 3.0),
      Navaid("SPY", "NL", "Spijkerboor", kVorDme, 113.30, 52.5403, 4.8536, 0, 100, 2.0),
      Navaid("PAM", "NL", "Pampus", kVorDme, 117.80, 52.3342, 5.0917, 0, 100, 2.0),
  };
}

// RouteRows does not read this group, so a route cannot pass over one of these navaids unless it
// moves to NavaidRows.
std::vector<SampleRow> NavaidAdditions() {
  return {
      Navaid("TNT", "GB", "Trent", kVorDme, 115.70, 53.0539, -1.6700, 1100, 100, -1.0),
      Navaid("HTO", "US", "Hampton", kVorDme, 113.60, 40.9190, -72.3167, 40, 40, -14.0),
      Navaid("DVR", "GB", "Dover", kVorDme, 114.95, 51.1625, 1.3597, 300, 100, 1.0),
  };
}

SampleRow GeneratedNavaidRow(int index) {
  SampleRandom random = RandomFor("NAVAID", index);
  // Repeated entries set the proportions: of ten draws, about three are NDB, one is DME alone, and
  // two each are VOR, VOR with DME, and VORTAC.
  static constexpr std::array<std::int32_t, 10> kTypes = {kNdb, kNdb,    kNdb,    kDmeOnly, kVor,
                                                          kVor, kVorDme, kVorDme, kVortac,  kVortac};
  const std::int32_t type = kTypes[static_cast<std::size_t>(random.Below(10))];
  const bool ndb = type == kNdb;
  // An NDB gets two or three letters and the other types three. The length is drawn before the
  // letters, because an argument is evaluated before the call begins.
  const std::string ident = Letters(random, ndb ? 2 + random.Below(2) : 3);
  // An NDB gets a whole number of kHz from 190 to 535. The others get 108.00 to 117.95 MHz in
  // steps of 0.05, and rounding to 0.01 removes the error that multiplying by 0.05 brings in.
  const double frequency = ndb ? 190.0 + random.Below(346) : Round(108.0 + 0.05 * random.Below(200), 0.01);
  const auto [latitude, longitude] = PickPosition(random);
  const std::int32_t elevation = random.Below(5000);
  // Gives 15 to 50 nautical miles for an NDB, and 40 to 130 in tens for the other types.
  const std::int32_t range = ndb ? 15 + random.Below(36) : 40 + 10 * random.Below(10);
  const double variation = Round(random.Between(-20.0, 20.0), 0.1);
  const std::string name = PlaceName(random);
  const std::string country = PickCountry(random).code;
  // Random idents repeat, so the key is made from the index and not from ident and country as in
  // Navaid.
  return {"X" + Base36(index, 5),
          ident,
          name,
          type,
          frequency,
          latitude,
          longitude,
          elevation,
          range,
          variation,
          country};
}

// ---------------------------------------------------------------------------------------
// RUNWAY

SampleTable RunwayTable() {
  // One row describes both ends of a runway. The key uses the first identifier, so the reciprocal
  // end has no row of its own. The position is the centre, and the lights are a sum of the listed
  // bits.
  return SampleTable({
      {"rkey", 10, 'C', "Runway key"},
      {"rapt", 6, 'C', "Airport key"},
      {"rhid", 4, 'C', "Runway identifier"},
      {"rlid", 4, 'C', "Reciprocal identifier"},
      {"rlen", 4, 'I', "Length, feet"},
      {"rwid", 4, 'I', "Width, feet"},
      {"rhdg", 8, 'D', "Heading, degrees true"},
      {"rsur", 4, 'C', "Surface: ASP CON GRS GRV TRF"},
      {"rlat", 8, 'D', "Latitude of the centre, arc-seconds north", true},
      {"rlon", 8, 'D', "Longitude of the centre, arc-seconds east", true},
      {"relv", 4, 'I', "Elevation, feet"},
      {"rlgt", 4, 'I', "Lights: 1 edge, 2 centre line, 4 approach"},
  });
}

// ---------------------------------------------------------------------------------------
// ATSROUTE

SampleTable RouteTable() {
  return SampleTable({
      {"skey", 12, 'C', "Route point key"},
      {"snam", 6, 'C', "Route"},
      {"sseq", 4, 'I', "Sequence number"},
      {"sfix", 6, 'C', "Fix ident"},
      {"styp", 2, 'C', "Level: H high, L low"},
      {"slat", 8, 'D', "Latitude, arc-seconds north", true},
      {"slon", 8, 'D', "Longitude, arc-seconds east", true},
      {"smea", 4, 'I', "Minimum en-route altitude, feet"},
  });
}

// Padding to three digits makes keys sort as the points are numbered: "V16-010" comes before
// "V16-100". The sequence must lie in 0 to 999. With four digits the unsigned subtraction would
// wrap to a huge count, and std::string would throw std::length_error.
std::string RouteKey(const std::string& route, int sequence) {
  const std::string number = std::to_string(sequence);
  return route + "-" + std::string(3 - number.size(), '0') + number;
}

// Generated routes have eight points each and numbers from 100 up; hand-written routes have
// numbers below 100, so their keys never meet.
SampleRow GeneratedRouteRow(int index) {
  // Eight consecutive indexes form one route. Index 19 is point 3 of route 2, which is named
  // "UL100" and gets sequence 40 and key "UL100-040". Twelve routes later the same prefix returns
  // with the next number, "UL101". An installation whose size is not a multiple of eight ends with
  // a shortened route.
  const int route = index / 8;
  const int point = index % 8;
  static constexpr std::array<const char*, 12> kPrefixes = {"J", "Q", "UL", "UN", "UM", "UT",
                                                            "V", "T", "A",  "B",  "G",  "W"};
  const std::size_t prefix = static_cast<std::size_t>(route % 12);
  const std::string name = kPrefixes[prefix] + std::to_string(100 + route / 12);
  // The first six prefixes in the list are high-level routes and the last six low-level, so a new
  // prefix has to go into the right half and the twelves above must follow the new length.
  const bool high = prefix < 6;
  // Seeded by the route and not by the point, so its eight points agree on start, direction,
  // spacing and altitude and lie on one line.
  SampleRandom random = RandomFor("ATSROUTE", route);
  const auto [startLatitude, startLongitude] = PickPosition(random);
  const double bearing = random.Between(0.0, 2.0 * 3.141592653589793);
  const double step = random.Between(0.3, 1.0);
  // High routes get 18,000 to 25,000 feet in thousands, low ones 2000 to 9500 in steps of 500.
  const std::int32_t altitude = high ? 18000 + 1000 * random.Below(8) : 2000 + 500 * random.Below(16);
  // The start lies between -55 and 70 and seven steps add at most 7 degrees, so latitudes stay
  // within -62 to 77. The clamp takes effect only if the number of points or the step is raised.
  const double latitude =
      Round(std::clamp(startLatitude + point * step * std::cos(bearing), -80.0, 80.0), 0.0001);
  double longitude = startLongitude + point * step * std::sin(bearing);
  // A route may cross the 180th meridian: 179.5 plus 0.8 is 180.3, which becomes -179.7. One
  // correction is enough, because the line reaches no more than 7 degrees from a start within the
  // normal range.
  if (longitude >= 180.0) longitude -= 360.0;
  if (longitude < -180.0) longitude += 360.0;
  // The offset takes fix names from another stretch of the scrambled order than
  // GeneratedWaypointRow, which counts from 0. The two sets stay apart while waypoint indexes are
  // below 9,000,000 and route indexes below 2,881,376, where the order starts over.
  return {
      RouteKey(name, (point + 1) * 10), name,     (point + 1) * 10,         FiveLetterName(9'000'000 + index),
      std::string(high ? "H" : "L"),    latitude, Round(longitude, 0.0001), altitude};
}

// ---------------------------------------------------------------------------------------
// OBSTRUCT

SampleTable ObstructionTable() {
  return SampleTable({
      {"okey", 9, 'C', "Obstruction key"},
      {"onam", 32, 'C', "Name"},
      {"otyp", 9, 'C', "Kind"},
      {"olat", 8, 'D', "Latitude, arc-seconds north", true},
      {"olon", 8, 'D', "Longitude, arc-seconds east", true},
      {"ohgt", 4, 'I', "Height above ground, feet"},
      {"oelv", 4, 'I', "Top above sea level, feet"},
      {"olgt", 1, 'C', "Lit: Y or N"},
      {"octr", 3, 'C', "Country"},
      {"osta", 3, 'C', "State or province"},
  });
}

// key, name, kind, latitude, longitude (degrees), height, top, lit, country, state
std::vector<SampleRow> ObstructionRows() {
  // The top is measured from sea level and the height from the ground, so the top is never below
  // the height in these rows, and their difference is the elevation of the site. Keys are the
  // country code and a six-digit number.
  return {
      {"US000101", "Empire State Building", "BLDG", 40.7484, -73.9857, 1454, 1495, "Y", "US", "NY"},
      {"US000102", "One World Trade Center", "BLDG", 40.7130, -74.0132, 1776, 1792, "Y", "US", "NY"},
      {"US000103", "Central Park Tower", "BLDG", 40.7663, -73.9809, 1550, 1620, "Y", "US", "NY"},
      {"US000201", "Willis Tower", "BLDG", 41.8789, -87.6359, 1729, 2323, "Y", "US", "IL"},
      {"US000202", "Trump International Tower", "BLDG", 41.8889, -87.6264, 1389, 1985, "Y", "US", "IL"},
      {"US000301", "KVLY-TV Mast", "ANTENNA", 47.3423, -97.2892, 2063, 3123, "Y", "US", "ND"},
      {"US000302", "KXJB-TV Mast", "ANTENNA", 47.2789, -97.3422, 2060, 3120, "Y", "US", "ND"},
      {"US000401", "Stratosphere Tower", "TOWER", 36.1475, -115.1566, 1149, 3199, "Y", "US", "NV"},
      {"US000501", "Space Needle", "TOWER", 47.6205, -122.3493, 605, 725, "Y", "US", "WA"},
      {"CA000101", "CN Tower", "TOWER", 43.6426, -79.3871, 1815, 2100, "Y", "CA", "ON"},
      {"CA000201", "Inco Superstack", "STACK", 46.4795, -81.0364, 1250, 2150, "Y", "CA", "ON"},
      {"GB000101", "Emley Moor Transmitter", "ANTENNA", 53.6122, -1.6648, 1084, 1949, "Y", "GB", ""},
      {"GB000102", "Crystal Palace Transmitter", "ANTENNA", 51.4242, -0.0747, 719, 1069, "Y", "GB", ""},
      {"GB000103", "BT Tower", "TOWER", 51.5215, -0.1389, 620, 705, "Y", "GB", ""},
      {"GB000104", "Drax Power Station Stack", "STACK", 53.7359, -0.9960, 850, 870, "Y", "GB", ""},
      {"FR000101", "Eiffel Tower", "TOWER", 48.8584, 2.2945, 1083, 1190, "Y", "FR", ""},
      {"DE000101", "Berliner Fernsehturm", "TOWER", 52.5208, 13.4094, 1207, 1320, "Y", "DE", ""},
      {"RU000101", "Ostankino Tower", "TOWER", 55.8197, 37.6117, 1772, 2240, "Y", "RU", ""},
      {"AE000101", "Burj Khalifa", "BLDG", 25.1972, 55.2744, 2717, 2730, "Y", "AE", ""},
      {"CN000101", "Shanghai Tower", "BLDG", 31.2355, 121.5015, 2073, 2086, "Y", "CN", ""},
      {"MY000101", "Petronas Towers", "BLDG", 3.1579, 101.7116, 1483, 1664, "Y", "MY", ""},
      {"JP000101", "Tokyo Skytree", "TOWER", 35.7101, 139.8107, 2080, 2090, "Y", "JP", ""},
      {"AU000101", "Sydney Tower", "TOWER", -33.8705, 151.2089, 1014, 1150, "Y", "AU", "NSW"},
      {"NL000101", "Gerbrandy Tower", "ANTENNA", 52.0097, 5.0556, 1232, 1240, "Y", "NL", ""},
      {"DK000101", "Horns Rev Wind Turbine 1", "WINDMILL", 55.5300, 7.9000, 375, 375, "N", "DK", ""},
  };
}

std::vector<SampleRow> ObstructionAdditions() {
  return {
      {"GB000105", "The Shard", "BLDG", 51.5045, -0.0865, 1016, 1040, "Y", "GB", ""},
      {"US000104", "Steinway Tower", "BLDG", 40.7650, -73.9776, 1428, 1490, "Y", "US", "NY"},
  };
}

SampleRow GeneratedObstructionRow(int index) {
  SampleRandom random = RandomFor("OBSTRUCT", index);
  static constexpr std::array<const char*, 8> kKinds = {"TOWER",   "STACK", "BLDG", "WINDMILL",
                                                        "ANTENNA", "CRANE", "TANK", "POLE"};
  // Runs parallel to kKinds: one index selects the stored kind and the word used in the name, as
  // WINDMILL goes with "Wind Turbine". Both lists must be kept in the same order. The longest
  // possible name has 28 characters, within the 32 of its column.
  static constexpr std::array<const char*, 8> kWords = {
      "Tower", "Stack", "Building", "Wind Turbine", "Mast", "Harbour Crane", "Water Tank", "Pylon"};
  const int kind = random.Below(8);
  const std::string name = PlaceName(random) + " " + kWords[static_cast<std::size_t>(kind)] + " " +
                           std::to_string(1 + random.Below(99));
  const auto [latitude, longitude] = PickPosition(random);
  const std::int32_t height = 200 + random.Below(1800);
  // The added part, 0 to 2999 feet, is the ground elevation, so the top cannot fall below the
  // height.
  const std::int32_t top = height + random.Below(3000);
  const Country& country = PickCountry(random);
  // Braces evaluate their values from left to right, which fixes the order of the draws made
  // inside them. Obstructions of 500 feet or more are lit without a draw, and lower ones are lit
  // about half the time at the cost of one draw, which then moves the draw for the state along by
  // one.
  return {"X" + Base36(index, 6),
          name,
          kKinds[static_cast<std::size_t>(kind)],
          latitude,
          longitude,
          height,
          top,
          std::string(height >= 500 || random.Below(2) == 0 ? "Y" : "N"),
          country.code,
          country.states[static_cast<std::size_t>(random.Below(6))]};
}

// ---------------------------------------------------------------------------------------
// WAYPOINT

SampleTable WaypointTable() {
  return SampleTable({
      {"wkey", 8, 'C', "Waypoint key: ICAO region and name"},
      {"wnam", 6, 'C', "Name"},
      {"wreg", 3, 'C', "ICAO region"},
      {"wctr", 3, 'C', "Country"},
      {"wtyp", 4, 'I', "Use: 1 en route, 2 terminal, 3 both"},
      {"wlat", 8, 'D', "Latitude, arc-seconds north", true},
      {"wlon", 8, 'D', "Longitude, arc-seconds east", true},
  });
}

// Region and name form the key, as in "K6MERIT", so the same name can exist in two regions.
SampleRow Waypoint(const std::string& region, const std::string& name, const std::string& country,
                   std::int32_t use, double latitude, double longitude) {
  return {region + name, name, region, country, use, latitude, longitude};
}

// Hand-written waypoints lie in the regions K5, K6, EG, LF and EH; generated ones never do.
std::vector<SampleRow> WaypointRows() {
  // RouteRows looks these up by name without the region. A name listed here twice, even in two
  // regions, would give the route the position of the later row.
  return {
      Waypoint("K6", "MERIT", "US", 1, 41.3819, -73.1374),
      Waypoint("K6", "GREKI", "US", 1, 41.4800, -73.3140),
      Waypoint("K6", "BAYYS", "US", 1, 41.2853, -72.9836),
      Waypoint("K6", "LENDY", "US", 2, 40.9150, -74.1356),
      Waypoint("K6", "CAMRN", "US", 2, 40.0173, -73.8614),
      Waypoint("K6", "COATE", "US", 1, 41.1106, -74.6997),
      Waypoint("K6", "PARCH", "US", 3, 40.9900, -72.3300),
      Waypoint("K6", "ROBER", "US", 2, 40.9275, -72.9350),
      Waypoint("K6", "WAVEY", "US", 1, 40.2361, -73.3950),
      Waypoint("K6", "SHIPP", "US", 1, 40.3400, -73.0000),
      Waypoint("K6", "BETTE", "US", 1, 40.5580, -72.8600),
      Waypoint("K6", "HAPIE", "US", 1, 40.1800, -72.9800),
      Waypoint("K6", "KORRY", "US", 2, 40.4100, -73.9000),
      Waypoint("K6", "HOLEY", "US", 3, 40.9400, -72.7800),
      Waypoint("K5", "BEARZ", "US", 2, 42.0600, -88.2400),
      Waypoint("K5", "KRENA", "US", 2, 41.9400, -88.5000),
      Waypoint("K5", "OLINN", "US", 2, 41.8000, -88.0800),
      Waypoint("K5", "SIMMN", "US", 2, 41.7800, -87.5900),
      Waypoint("EG", "KONAN", "GB", 1, 51.1331, 2.0000),
      Waypoint("EG", "LOGAN", "GB", 1, 51.7453, 1.6108),
      Waypoint("EG", "BRAIN", "GB", 1, 51.8111, 0.6517),
      Waypoint("EG", "ALESO", "GB", 1, 50.6581, 0.5278),
      Waypoint("EG", "BOGNA", "GB", 3, 50.7900, -0.6500),
      Waypoint("EG", "TIMBA", "GB", 2, 50.9453, 0.2617),
      Waypoint("EG", "WILLO", "GB", 2, 50.9850, -0.1917),
      Waypoint("EG", "WOBUN", "GB", 1, 52.0417, -0.5600),
      Waypoint("LF", "MOPAR", "FR", 1, 49.5403, 2.6417),
      Waypoint("LF", "OKIPA", "FR", 2, 48.9100, 1.9700),
      Waypoint("EH", "ARTIP", "NL", 2, 52.5106, 5.5694),
      Waypoint("EH", "SUGOL", "NL", 2, 52.5266, 3.9672),
      Waypoint("EH", "RIVER", "NL", 2, 51.9122, 4.1333),
  };
}

// Like NavaidAdditions, these are out of reach for RouteRows, which reads only the main rows.
std::vector<SampleRow> WaypointAdditions() {
  return {
      Waypoint("K6", "DENNA", "US", 1, 40.6700, -72.5400),
      Waypoint("EG", "DAGGA", "GB", 1, 51.5900, 1.0300),
      Waypoint("EH", "NIRSI", "NL", 2, 52.2800, 4.2800),
  };
}

SampleRow GeneratedWaypointRow(int index) {
  SampleRandom random = RandomFor("WAYPOINT", index);
  // None of the regions of the hand-written waypoints may be added here. FiveLetterName can
  // produce any five letters, including a hand-written name, and the region is what keeps the two
  // keys different.
  static constexpr std::array<std::pair<const char*, const char*>, 16> kRegions = {{
      {"K1", "US"},
      {"K2", "US"},
      {"K3", "US"},
      {"K4", "US"},
      {"K7", "US"},
      {"CY", "CA"},
      {"LE", "ES"},
      {"LI", "IT"},
      {"ES", "SE"},
      {"EN", "NO"},
      {"RJ", "JP"},
      {"SB", "BR"},
      {"FA", "ZA"},
      {"NZ", "NZ"},
      {"ZB", "CN"},
      {"MM", "MX"},
  }};
  const auto& [region, country] = kRegions[static_cast<std::size_t>(random.Below(16))];
  const std::int32_t use = 1 + random.Below(3);
  const auto [latitude, longitude] = PickPosition(random);
  // The name comes from the index and not from the stream, so names, and with them keys, are
  // distinct for the first 11,881,376 waypoints.
  return Waypoint(region, FiveLetterName(index), country, use, latitude, longitude);
}

// ---------------------------------------------------------------------------------------
// Records tied to airports: runways, frequencies, ILS.

struct Place {
  // Coordinates in degrees, copied from an airport row as it stands.
  double latitude = 0;
  double longitude = 0;
  std::int32_t elevation = 0;
};

// The places of every hand-written airport, by key.
std::map<std::string, Place, std::less<>> AirportPlaces(const SampleDatabase& airports) {
  std::map<std::string, Place, std::less<>> places;
  // Goes through pointers so that the three vectors are read in place and not copied. If a key
  // occurs in more than one group, the last one read wins.
  for (const auto* rows : {&airports.rows, &airports.additions, &airports.laterAdditions}) {
    for (const SampleRow& row : *rows) {
      places[airports.table.Key(row)] = {airports.table.Number(row, "alat"),
                                         airports.table.Number(row, "alon"),
                                         airports.table.Integer(row, "aelv")};
    }
  }
  return places;
}

// Builds rows of runways, frequencies and ILS records of hand-written airports, placing each
// a little way from its airport's reference point.
class AirportRecords {
 public:
  explicit AirportRecords(std::map<std::string, Place, std::less<>> places) : places_(std::move(places)) {}

  // Advances the airport's count through Near, so the position of a runway depends on how many
  // records were placed at that airport before it.
  SampleRow Runway(const std::string& airport, const std::string& id, const std::string& reciprocal,
                   std::int32_t length, std::int32_t width, double heading, const std::string& surface,
                   std::int32_t lights) {
    const Place place = Near(airport);
    return {airport + id,    airport, id,      reciprocal,     length,
            width,           heading, surface, place.latitude, place.longitude,
            place.elevation, lights};
  }

  // Uses the airport's own reference point and leaves the count alone, unlike the other record
  // kinds, so frequencies can be added or removed without moving a runway or ILS record.
  SampleRow Comm(const std::string& airport, const std::string& service, const std::string& callSign,
                 double frequency) {
    const Place& place = At(airport);
    return {airport + service, airport, service, callSign, frequency, place.latitude, place.longitude};
  }

  // Here the runway is a single end, such as "22L", and both ends of one runway may have a record.
  SampleRow Ils(const std::string& airport, const std::string& runway, const std::string& ident, int flags,
                double frequency, double course) {
    const Place place = Near(airport);
    // A record without a glide slope carries angle 0, so the angle and the flag bit have to be
    // kept in agreement.
    const double glideSlope = (flags & kGlideSlope) != 0 ? 3.0 : 0.0;
    return {airport + runway, airport,    runway,         ident,           Flag(flags),    frequency,
            course,           glideSlope, place.latitude, place.longitude, place.elevation};
  }

  // A marker beacon on the approach to `runway`: `marker` is "OM" or "MM".
  SampleRow Marker(const std::string& airport, const std::string& runway, const std::string& marker,
                   double course) {
    // Markers have no ident, no glide slope and the frequency of 75 MHz that marker beacons share.
    // The suffix in the key lets both markers and the localizer of one runway end stand side by
    // side: "KBOS04R", "KBOS04ROM" and "KBOS04RMM".
    const Place place = Near(airport);
    // Any text other than "OM" is taken as a middle marker, without a check.
    const int flags = marker == "OM" ? kOuterMarker : kMiddleMarker;
    return {
        airport + runway + marker, airport,        runway, "", Flag(flags), 75.0, course, 0.0, place.latitude,
        place.longitude,           place.elevation};
  }

 private:
  const Place& At(const std::string& airport) const {
    const auto found = places_.find(airport);
    // The airport has to be in one of the three groups read by AirportPlaces; a mistyped key in
    // the lists below is caught here in builds with asserts.
    assert(found != places_.end());
    return found->second;
  }
  // Returns a point near the airport, a little further out for every record placed there.
  Place Near(const std::string& airport) {
    Place place = At(airport);
    // An airport not seen before starts at 0, since operator[] creates the entry. The count is
    // shared by runways, localizers and markers.
    const int count = placed_[airport]++;
    // The offsets form a grid of three by three points around the airport: the latitude changes
    // with each record and the longitude with every third. The first runway of KJFK, count 0, lies
    // at 40.6368, -73.7829; count 4 falls on the reference point itself, and count 9 returns to
    // the first position.
    place.latitude = Round(place.latitude + 0.003 * (count % 3 - 1), 0.0001);
    place.longitude = Round(place.longitude + 0.004 * (count / 3 % 3 - 1), 0.0001);
    return place;
  }

  std::map<std::string, Place, std::less<>> places_;
  std::map<std::string, int, std::less<>> placed_;  // records placed near each airport so far
};

// Sums of the bits in the lights column of RunwayTable: 1 edge, 2 centre line, 4 approach.
constexpr std::int32_t kAllLights = 1 | 2 | 4;
constexpr std::int32_t kEdgeLights = 1;

void AddRunways(AirportRecords& records, SampleDatabase& runways) {
  // Forwards to the member function so that the lists read as plain tables. The calls stand in
  // braces and so run from top to bottom, which means the row order decides each position from
  // Near: inserting a runway shifts the later ones of that airport and its ILS records.
  auto runway = [&](auto... arguments) { return records.Runway(arguments...); };
  runways.rows = {
      runway("KJFK", "04L", "22R", 12079, 200, 31.2, "ASP", kAllLights),
      runway("KJFK", "04R", "22L", 8400, 200, 31.2, "ASP", kAllLights),
      runway("KJFK", "13L", "31R", 10000, 150, 121.1, "CON", kAllLights),
      runway("KJFK", "13R", "31L", 14511, 200, 121.1, "CON", kAllLights),
      runway("KLGA", "04", "22", 7001, 150, 31.4, "ASP", kAllLights),
      runway("KLGA", "13", "31", 7003, 150, 121.4, "ASP", kAllLights),
      runway("KEWR", "04L", "22R", 11000, 150, 26.2, "ASP", kAllLights),
      runway("KEWR", "04R", "22L", 10000, 150, 26.2, "ASP", kAllLights),
      runway("KEWR", "11", "29", 6726, 150, 95.3, "ASP", 1 | 4),
      runway("KBOS", "04L", "22R", 7861, 150, 27.1, "ASP", kAllLights),
      runway("KBOS", "04R", "22L", 10005, 150, 27.1, "ASP", kAllLights),
      runway("KBOS", "09", "27", 7001, 150, 78.2, "ASP", 1 | 4),
      runway("KBOS", "15R", "33L", 10083, 150, 138.4, "ASP", kAllLights),
      runway("KORD", "10L", "28R", 13000, 150, 91.0, "CON", kAllLights),
      runway("KORD", "10C", "28C", 10801, 200, 91.0, "CON", kAllLights),
      runway("KORD", "04R", "22L", 8075, 150, 41.3, "CON", kAllLights),
      runway("KSFO", "10L", "28R", 11870, 200, 117.9, "ASP", kAllLights),
      runway("KSFO", "10R", "28L", 10602, 200, 117.9, "ASP", kAllLights),
      runway("KSFO", "01L", "19R", 7650, 200, 27.9, "ASP", 1 | 2),
      runway("KSFO", "01R", "19L", 8650, 200, 27.9, "ASP", kAllLights),
      runway("1N7", "07", "25", 3092, 75, 58.0, "ASP", kEdgeLights),
      runway("3B3", "16", "34", 3086, 40, 148.0, "ASP", 0),
      runway("0B5", "16", "34", 3200, 75, 148.3, "ASP", kEdgeLights),
      runway("EGLL", "09L", "27R", 12802, 164, 89.7, "ASP", kAllLights),
      runway("EGLL", "09R", "27L", 12008, 164, 89.7, "ASP", kAllLights),
      runway("EGKK", "08R", "26L", 10879, 148, 77.9, "ASP", kAllLights),
      runway("EGKK", "08L", "26R", 8415, 148, 77.9, "ASP", 1 | 2),
      runway("LFPG", "08L", "26R", 13829, 148, 85.3, "CON", kAllLights),
      runway("LFPG", "08R", "26L", 8858, 197, 85.3, "CON", kAllLights),
      runway("LFPG", "09L", "27R", 8858, 197, 85.3, "CON", kAllLights),
      runway("LFPG", "09R", "27L", 13780, 148, 85.3, "CON", kAllLights),
      runway("EHAM", "18R", "36L", 12467, 197, 183.2, "ASP", kAllLights),
      runway("EHAM", "06", "24", 11483, 148, 57.9, "ASP", kAllLights),
      runway("EHAM", "09", "27", 11329, 148, 86.8, "ASP", kAllLights),
      runway("EHAM", "18C", "36C", 10827, 148, 183.2, "ASP", kAllLights),
      runway("YSSY", "16R", "34L", 12999, 148, 168.6, "GRV", kAllLights),
      runway("YSSY", "07", "25", 8301, 148, 75.6, "GRV", kAllLights),
      runway("YSSY", "16L", "34R", 7999, 148, 168.6, "GRV", kAllLights),
  };
  // Built after the main rows, so the counts go on from there: KORD has three runways above and
  // this one takes the fourth place of its grid.
  runways.additions = {
      runway("KORD", "09L", "27R", 7500, 150, 91.1, "CON", kAllLights),
      runway("EHAM", "04", "22", 6608, 148, 41.0, "ASP", 1 | 2),
      runway("KMDW", "04R", "22L", 6522, 150, 41.2, "CON", kAllLights),
  };
  runways.laterAdditions = {
      runway("KMDW", "13C", "31C", 6522, 150, 131.6, "CON", kAllLights),
      runway("KMDW", "04L", "22R", 5507, 150, 41.2, "ASP", 1 | 4),
  };
}

// Rows may stand in any order, since Comm does not use the count, but a second row for the same
// airport and service would repeat a key.
void AddComms(AirportRecords& records, SampleDatabase& comms) {
  auto comm = [&](auto... arguments) { return records.Comm(arguments...); };
  comms.rows = {
      comm("KJFK", "TWR", "Kennedy Tower", 119.100),
      comm("KJFK", "GND", "Kennedy Ground", 121.900),
      comm("KJFK", "ATIS", "Kennedy Information", 128.725),
      comm("KJFK", "CLD", "Kennedy Clearance", 135.050),
      comm("KJFK", "APP", "New York Approach", 132.400),
      comm("KLGA", "TWR", "La Guardia Tower", 118.700),
      comm("KLGA", "GND", "La Guardia Ground", 121.700),
      comm("KLGA", "ATIS", "La Guardia Information", 127.050),
      comm("KEWR", "TWR", "Newark Tower", 118.300),
      comm("KEWR", "GND", "Newark Ground", 121.800),
      comm("KEWR", "ATIS", "Newark Information", 134.825),
      comm("KBOS", "TWR", "Boston Tower", 128.800),
      comm("KBOS", "GND", "Boston Ground", 121.900),
      comm("KBOS", "ATIS", "Boston Information", 135.000),
      comm("KORD", "TWR", "O'Hare Tower", 120.750),
      comm("KORD", "GND", "O'Hare Ground", 121.750),
      comm("KSFO", "TWR", "San Francisco Tower", 120.500),
      comm("KSFO", "GND", "San Francisco Ground", 121.800),
      comm("KSFO", "ATIS", "San Francisco Information", 118.850),
      comm("1N7", "UNIC", "Blairstown Unicom", 122.800),
      comm("EGLL", "TWR", "Heathrow Tower", 118.500),
      comm("EGLL", "GND", "Heathrow Ground", 121.900),
      comm("EGLL", "ATIS", "Heathrow Information", 128.075),
      comm("EGKK", "TWR", "Gatwick Tower", 124.225),
      comm("EGKK", "GND", "Gatwick Ground", 121.800),
      comm("LFPG", "TWR", "De Gaulle Tower", 118.650),
      comm("LFPG", "GND", "De Gaulle Ground", 121.600),
      comm("EHAM", "TWR", "Schiphol Tower", 118.100),
      comm("EHAM", "GND", "Schiphol Ground", 121.800),
      comm("YSSY", "TWR", "Sydney Tower", 120.500),
      comm("YSSY", "GND", "Sydney Ground", 121.700),
  };
  comms.additions = {
      comm("KORD", "ATIS", "O'Hare Information", 135.400),
      comm("EHAM", "ATIS", "Schiphol Information", 132.975),
      comm("KMDW", "TWR", "Midway Tower", 118.700),
  };
  comms.laterAdditions = {
      comm("KMDW", "GND", "Midway Ground", 121.700),
  };
}

// Has to run after AddRunways to keep the present positions, because both advance the same counts.
// The course of each record is the true heading given for that runway in AddRunways, or its
// opposite for the reciprocal end: 04L at KJFK has 31.2 and 22L has 211.2.
void AddIls(AirportRecords& records, SampleDatabase& ils) {
  auto localizer = [&](auto... arguments) { return records.Ils(arguments...); };
  auto marker = [&](auto... arguments) { return records.Marker(arguments...); };
  constexpr int kIls = kLocalizer | kGlideSlope;
  constexpr int kIlsDme = kLocalizer | kGlideSlope | kDme;
  ils.rows = {
      localizer("KJFK", "04L", "IHIQ", kIlsDme, 110.90, 31.2),
      localizer("KJFK", "04R", "IJFK", kIls, 109.50, 31.2),
      localizer("KJFK", "13L", "ITLK", kLocalizer, 111.50, 121.1),
      localizer("KJFK", "22L", "IJOC", kIlsDme, 110.90, 211.2),
      localizer("KJFK", "31R", "IRTH", kIlsDme, 111.50, 301.1),
      marker("KJFK", "04R", "OM", 31.2),
      localizer("KLGA", "04", "ILGA", kIls, 110.50, 31.4),
      localizer("KLGA", "22", "IAIG", kIlsDme, 108.50, 211.4),
      localizer("KLGA", "13", "ILDA", kLocalizer, 108.50, 121.4),
      localizer("KEWR", "04R", "IEWR", kIlsDme, 108.70, 26.2),
      localizer("KEWR", "22L", "ILSQ", kIlsDme, 108.70, 206.2),
      localizer("KBOS", "04R", "IBOS", kIlsDme, 110.30, 27.1),
      localizer("KBOS", "33L", "IMDC", kIlsDme, 110.50, 318.4),
      marker("KBOS", "04R", "OM", 27.1),
      marker("KBOS", "04R", "MM", 27.1),
      localizer("KORD", "10L", "IORD", kIlsDme, 111.10, 91.0),
      localizer("KSFO", "28L", "ISFO", kIlsDme, 109.55, 297.9),
      localizer("KSFO", "28R", "IGWQ", kIlsDme, 111.70, 297.9),
      localizer("KSFO", "19L", "ISIA", kLocalizer, 108.90, 207.9),
      localizer("EGLL", "09L", "IAA", kIlsDme, 110.30, 89.7),
      localizer("EGLL", "09R", "IBB", kIlsDme, 109.50, 89.7),
      localizer("EGLL", "27L", "ILL", kIlsDme, 109.50, 269.7),
      localizer("EGLL", "27R", "IRR", kIlsDme, 110.30, 269.7),
      localizer("EGKK", "26L", "IGG", kIlsDme, 110.90, 257.9),
      localizer("EGKK", "08R", "IWW", kIlsDme, 110.90, 77.9),
      localizer("LFPG", "26L", "PGL", kIlsDme, 108.55, 265.3),
      localizer("LFPG", "27R", "PGE", kIlsDme, 110.10, 265.3),
      localizer("EHAM", "18R", "ZWA", kIlsDme, 110.10, 183.2),
      localizer("EHAM", "06", "SCH", kIlsDme, 109.50, 57.9),
      localizer("YSSY", "16R", "ISS", kIlsDme, 109.50, 168.6),
      localizer("YSSY", "34L", "IRK", kIlsDme, 110.10, 348.6),
  };
  // The course for 36C is the heading of 18C less 180 degrees, 183.2 - 180 = 3.2, which keeps it
  // within 0 to 360.
  ils.additions = {
      localizer("KORD", "28R", "IOHR", kIlsDme, 111.10, 271.0),
      localizer("EHAM", "36C", "KAG", kIlsDme, 111.55, 3.2),
      marker("KORD", "10L", "OM", 91.0),
  };
}

SampleRow GeneratedRunwayRow(int index) {
  // Two consecutive indexes share an airport, so n runways need the first n / 2 airports, rounded
  // up, for their airport keys to be found.
  const GeneratedAirport airport = MakeGeneratedAirport(index / 2);
  const int runway = index % 2;
  SampleRandom random = RandomFor("RUNWAY", index);
  const auto [number, reciprocal] = GeneratedRunwayNumbers(airport, runway);
  static constexpr std::array<const char*, 5> kSurfaces = {"ASP", "CON", "GRS", "GRV", "TRF"};
  // Adds the easterly variation to the magnetic direction to get the true one. The extra 360 keeps
  // the sum positive, since fmod keeps the sign of its argument: runway 1 with variation -20 gives
  // 10 - 20 + 360 = 350. Runway 18 with 12.3 gives 552.3, reduced to 192.3.
  const double heading = Round(std::fmod(number * 10.0 + airport.variation + 360.0, 360.0), 0.1);
  const std::int32_t length = 1500 + 100 * random.Below(100);
  const std::int32_t width = 50 + 25 * random.Below(7);
  // The second runway is set 0.003 degrees north and west of the first, which lies on the
  // reference point. The surface is drawn before the lights because braces evaluate in order, and
  // the last draw, 0 to 7, covers each combination of the three light bits.
  return {airport.key + TwoDigits(number),
          airport.key,
          TwoDigits(number),
          TwoDigits(reciprocal),
          length,
          width,
          heading,
          Pick(random, kSurfaces),
          Round(airport.latitude + 0.003 * runway, 0.0001),
          Round(airport.longitude - 0.003 * runway, 0.0001),
          airport.elevation,
          random.Below(8)};
}

SampleRow GeneratedCommRow(int index) {
  // Four consecutive indexes cover the four services of one airport: index 6 is the ATIS of
  // airport 1. As the service follows from the index, no key repeats.
  const GeneratedAirport airport = MakeGeneratedAirport(index / 4);
  static constexpr std::array<std::pair<const char*, const char*>, 4> kServices = {
      {{"TWR", " Tower"}, {"GND", " Ground"}, {"ATIS", " Information"}, {"APP", " Approach"}}};
  const auto& [service, callSign] = kServices[static_cast<std::size_t>(index % 4)];
  SampleRandom random = RandomFor("COMM", index);
  // Gives 118.000 to 136.975 MHz on a 25 kHz spacing.
  const double frequency = Round(118.0 + 0.025 * random.Below(760), 0.001);
  return {airport.key + service, airport.key,      service, airport.city + callSign, frequency,
          airport.latitude,      airport.longitude};
}

SampleRow GeneratedIlsRow(int index) {
  // Divides the index just as GeneratedRunwayRow does, so ILS record n serves the runway of runway
  // record n, with the same airport, identifier and heading. The two functions have to be changed
  // together.
  const GeneratedAirport airport = MakeGeneratedAirport(index / 2);
  const int runway = index % 2;
  const auto [number, reciprocal] = GeneratedRunwayNumbers(airport, runway);
  SampleRandom random = RandomFor("ILS", index);
  const int kind = random.Below(8);
  // Of eight kinds, one is an outer marker, one a localizer alone, three add a glide slope, and
  // three add DME to that.
  const int flags = kind == 0   ? kOuterMarker
                    : kind == 1 ? kLocalizer
                    : kind < 5  ? kLocalizer | kGlideSlope
                                : kLocalizer | kGlideSlope | kDme;
  const std::string id = TwoDigits(number);
  const double course = Round(std::fmod(number * 10.0 + airport.variation + 360.0, 360.0), 0.1);
  const bool marker = flags == kOuterMarker;
  // A marker draws neither letters nor a frequency. Localizers get 108.1 to 111.9 MHz in steps of
  // 0.2, which keeps the first decimal odd, as localizer channels have it. The position is 0.004
  // degrees south of the airport for its first runway and 0.004 east for its second.
  return {airport.key + id + (marker ? "OM" : ""),
          airport.key,
          id,
          marker ? std::string() : "I" + Letters(random, 3),
          Flag(flags),
          marker ? 75.0 : Round(108.1 + 0.2 * random.Below(20), 0.01),
          course,
          (flags & kGlideSlope) != 0 ? 3.0 : 0.0,
          Round(airport.latitude - 0.004 * (1 - runway), 0.0001),
          Round(airport.longitude + 0.004 * runway, 0.0001),
          airport.elevation};
}

// ---------------------------------------------------------------------------------------
// Routes, from their fixes: every fix is a hand-written navaid or waypoint.

struct RouteSpecification {
  const char* name;
  const char* level;
  std::int32_t altitude;
  // Idents in the order in which the route passes them; they become sequence numbers 10, 20, 30
  // and so on.
  std::vector<const char*> fixes;
};

std::vector<SampleRow> RouteRows(const std::vector<RouteSpecification>& routes, const SampleDatabase& navaids,
                                 const SampleDatabase& waypoints) {
  // Maps each ident to its latitude and longitude in degrees. Navaids go in first, so a waypoint
  // of the same name would replace one.
  std::map<std::string, std::pair<double, double>, std::less<>> fixes;
  for (const SampleRow& row : navaids.rows)
    fixes[navaids.table.Text(row, "naid")] = {navaids.table.Number(row, "nlat"),
                                              navaids.table.Number(row, "nlon")};
  for (const SampleRow& row : waypoints.rows)
    fixes[waypoints.table.Text(row, "wnam")] = {waypoints.table.Number(row, "wlat"),
                                                waypoints.table.Number(row, "wlon")};
  std::vector<SampleRow> rows;
  for (const RouteSpecification& route : routes) {
    // Steps of ten leave room to insert a point without renumbering the others.
    int sequence = 10;
    for (const char* fix : route.fixes) {
      const auto found = fixes.find(fix);
      // A fix missing from the main rows of both databases is caught here in builds with asserts.
      assert(found != fixes.end());
      // The coordinates are copied, so a route point has exactly the position of its navaid or
      // waypoint in the main rows. The first point of V16 becomes key "V16-010" with fix "SAX".
      rows.push_back({RouteKey(route.name, sequence), route.name, sequence, fix, route.level,
                      found->second.first, found->second.second, route.altitude});
      sequence += 10;
    }
  }
  return rows;
}

// Reads both databases, so it has to run while they still hold their rows, before
// MakeSampleDatabases moves them into its result.
void AddRoutes(SampleDatabase& routes, const SampleDatabase& navaids, const SampleDatabase& waypoints) {
  routes.rows = RouteRows(
      {
          {"V16", "L", 3000, {"SAX", "CMK", "BDR", "MERIT", "BAYYS"}},
          {"J42", "H", 18000, {"DPK", "PARCH", "HAPIE", "BETTE"}},
          {"V44", "L", 4000, {"CRI", "LGA", "CMK", "GREKI"}},
          {"Q75", "H", 18000, {"WAVEY", "SHIPP", "CAMRN"}},
          {"UL9", "H", 24500, {"BNN", "LON", "OCK", "MID"}},
          {"UN57", "H", 24500, {"LAM", "BRAIN", "LOGAN", "KONAN"}},
          {"UM14", "H", 24500, {"BIG", "DET", "KONAN"}},
      },
      navaids, waypoints);
  routes.additions = RouteRows({{"Q97", "H", 18000, {"BETTE", "HOLEY", "PARCH"}}}, navaids, waypoints);
}

// The Revise functions alter a row in place through the references that the table returns. None of
// them touches a key, an airport reference or a route name, so a revised row still stands for the
// same record.
void ReviseAirport(const SampleTable& table, SampleRow& row) {
  table.Integer(row, "aelv") += 3;
  table.Integer(row, "alrw") += 500;
}
void ReviseComm(const SampleTable& table, SampleRow& row) {
  // Moves the frequency up by 25 kHz, as from 119.100 to 119.125; the rounding removes the error
  // of the addition.
  table.Number(row, "cfrq") = Round(table.Number(row, "cfrq") + 0.025, 0.001);
}
void ReviseIls(const SampleTable& table, SampleRow& row) {
  table.Number(row, "ihdg") = Round(table.Number(row, "ihdg") + 1.0, 0.1);
}
void ReviseNavaid(const SampleTable& table, SampleRow& row) {
  table.Number(row, "nmag") = Round(table.Number(row, "nmag") + 1.0, 0.1);
}
void ReviseRunway(const SampleTable& table, SampleRow& row) { table.Integer(row, "rlen") += 250; }
void ReviseRoute(const SampleTable& table, SampleRow& row) { table.Integer(row, "smea") += 1000; }
// Height and top rise together, which leaves their difference, the ground elevation, as it was.
void ReviseObstruction(const SampleTable& table, SampleRow& row) {
  table.Integer(row, "ohgt") += 25;
  table.Integer(row, "oelv") += 25;
}
void ReviseWaypoint(const SampleTable& table, SampleRow& row) {
  // One unit in the last decimal that the rows carry, about 11 metres or 0.36 arc-seconds: 41.3819
  // becomes 41.3820.
  table.Number(row, "wlat") = Round(table.Number(row, "wlat") + 0.0001, 0.0001);
}

}  // namespace

std::vector<SampleDatabase> MakeSampleDatabases() {
  SampleDatabase airports{"AIRPORT",          "Airport database",      AirportTable(),      AirportRows(),
                          AirportAdditions(), AirportLaterAdditions(), GeneratedAirportRow, ReviseAirport};
  // Starts without rows, as do the ILS, runway and route databases, because their rows need
  // positions from other databases and are filled in below.
  SampleDatabase comms{"COMM", "Communication database", CommTable(), {}, {},
                       {},     GeneratedCommRow,         ReviseComm};
  SampleDatabase ils{"ILS", "ILS database", IlsTable(), {}, {}, {}, GeneratedIlsRow, ReviseIls};
  SampleDatabase navaids{"NAVAID", "Navaid database",  NavaidTable(), NavaidRows(), NavaidAdditions(),
                         {},       GeneratedNavaidRow, ReviseNavaid};
  SampleDatabase runways{"RUNWAY", "Runway database",  RunwayTable(), {}, {},
                         {},       GeneratedRunwayRow, ReviseRunway};
  SampleDatabase routes{"ATSROUTE", "Route database",  RouteTable(), {}, {},
                        {},         GeneratedRouteRow, ReviseRoute};
  SampleDatabase obstructions{
      "OBSTRUCT", "Obstruction database",  ObstructionTable(), ObstructionRows(), ObstructionAdditions(),
      {},         GeneratedObstructionRow, ReviseObstruction};
  SampleDatabase waypoints{"WAYPOINT",           "Waypoint database", WaypointTable(),
                           WaypointRows(),       WaypointAdditions(), {},
                           GeneratedWaypointRow, ReviseWaypoint};

  // Takes a copy of the airport positions, and one object serves the three calls that follow so
  // that its counts carry over from runways to ILS records. Exchanging AddRunways and AddIls would
  // move the records of both.
  AirportRecords airportRecords(AirportPlaces(airports));
  AddRunways(airportRecords, runways);
  AddComms(airportRecords, comms);
  AddIls(airportRecords, ils);
  AddRoutes(routes, navaids, waypoints);

  std::vector<SampleDatabase> databases;
  // The list holds pointers because an initializer list of databases would copy each one. The
  // moves come last, since the locals are not to be read once their contents have gone into the
  // result.
  for (SampleDatabase* database :
       {&airports, &comms, &ils, &navaids, &runways, &routes, &obstructions, &waypoints})
    databases.push_back(std::move(*database));
  return databases;
}
