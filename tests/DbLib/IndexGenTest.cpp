/*
 * Checks the index key generators, which turn a record's fields into the text it is sorted by. The
 * cell key arithmetic is tested directly through static functions; the other tests write a
 * template and records into a sandbox, open them as a database, and let a generator's MakeKey
 * store its result in a record, where GetKey reads it back. The generators differ in when they
 * look up their fields, at construction or in MakeKey, so each test also pins down the point at
 * which a missing field is raised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DbLib/IndexGen.h"
#include "DbLib/IndexGenAica.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "common/ErrorCodes.h"
#include "tests/DbLib/DbFixtures.h"
#include "tests/support/Raised.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(IndexGenLatLonTest, CellKeysOfKnownPlaces) {
  struct Case {
    double latitude;  // arc-seconds
    double longitude;
    const char* key;
  };
  // A key is the column followed by the band, each padded with zeros to three characters, the sign
  // included. The column is the longitude divided by 5062.5 and cut towards zero: -7200 / 5062.5 =
  // -1.42 gives "-01", and latitude 7200 lies past the first edge at 5062.5, giving band 129.
  // Padding sets a minimum, not a limit, so column -1000 takes five characters. A longitude that
  // is not finite or does not fit an int gives the lowest 32-bit value as its column, and a NaN
  // latitude gives band 1.
  const Case cases[] = {
      {0, 0, "000127"},
      {1800, 1800, "000128"},
      {-1800, -1800, "000127"},  // column 0 on both sides of the prime meridian
      {7200, -7200, "-01129"},
      {5062.5, 0, "000129"},  // exactly on the first band's edge: the band above
      {5062.4999, 0, "000128"},
      {306000, 0, "000254"},
      {-306000, 0, "000001"},
      {305839.2, 0, "000253"},
      {-306000, -647640, "-127001"},
      {0, 648000, "128127"},
      {0, -648000, "-128127"},
      {0, -70875, "-14127"},
      {0, -5059912.5, "-999127"},  // the widest columns written without a formatting call
      {0, 5059912.5, "999127"},
      {0, -5064975, "-1000127"},
      {0, 5064975, "1000127"},
      {0, kNan, "-2147483648127"},
      {0, kInfinity, "-2147483648127"},
      {0, -kInfinity, "-2147483648127"},
      {0, 1e300, "-2147483648127"},
      {kNan, 0, "000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude);
    EXPECT_EQ(IndexGenLatLon::CellKey(c.latitude, c.longitude), c.key);
  }
}

TEST(IndexGenLatLonTest, BandsNarrowTowardsThePoles) {
  const auto& edges = IndexGenLatLon::bandTable();
  // The table holds radians. The first edge, 1.40625 degrees, is 1/256 of a circle and equals the
  // 5062.5 arc-seconds of one column.
  const double degrees = 180 / std::acos(-1.0);
  EXPECT_EQ(edges[0], 0.0);
  EXPECT_DOUBLE_EQ(edges[1] * degrees, 1.40625);
  EXPECT_NEAR(edges[126] * degrees, 84.9553, 1e-4);
  // Starts at 2 because each check compares two neighbouring gaps, which takes three edges.
  for (std::size_t k = 2; k < edges.size(); ++k)
    EXPECT_LT(edges[k] - edges[k - 1], edges[k - 1] - edges[k - 2]);
}

class IndexGenTest : public testing::Test {
 protected:
  IndexGenTest() { sandbox_.Put("TEST.DBT", kTestTemplate); }

  // Opens a database of `template` with the given records and returns it.
  std::unique_ptr<ZelDb> Database(std::string_view name, std::string_view dbt, std::int32_t recordSize,
                                  const std::vector<Bytes>& records) {
    // The template and the records share one stem, so that opening the .DBD finds its layout in
    // the .DBT. The record count in the header is taken from the vector, which may be empty.
    sandbox_.Put(std::string(name) + ".DBT", dbt);
    sandbox_.Put(std::string(name) + ".DBD",
                 DbdBytes(static_cast<std::int32_t>(records.size()), recordSize, Join(records)));
    return sandbox_.Open(std::string(name) + ".DBD");
  }

  Sandbox sandbox_;
};

TEST_F(IndexGenTest, LatLonReadsItsFieldsWhenItMakesAKey) {
  auto database = Database("TEST", kTestTemplate, kTestRecordSize,
                           {RecordBytes({.key = "A", .number = 3, .latitude = 7200, .longitude = -7200})});
  ZelDbRecord& record = database->GetRecord(0);
  const IndexGenLatLon generator(*database, "tlat", "tlon");
  EXPECT_EQ(generator.GetName(), "ltln");
  // Seven characters hold the longest key of a real longitude, such as "-127001".
  EXPECT_EQ(generator.GetWidth(), 7);
  generator.MakeKey(record);
  EXPECT_EQ(record.GetKey(), "-01129");

  const IndexGenLatLon integerLatitude(*database, "tnum", "tlon");  // fields are not looked up yet
  EXPECT_EQ(RaisedMessage([&] { integerLatitude.MakeKey(record); }), "tnum is not a valid latitude");
  EXPECT_EQ(RaisedCode([&] { integerLatitude.MakeKey(record); }), errors::kInvalidCoordinateField);
  const IndexGenLatLon integerLongitude(*database, "tlat", "tnum");
  EXPECT_EQ(RaisedMessage([&] { integerLongitude.MakeKey(record); }), "tnum is not a valid longitude");
  const IndexGenLatLon missing(*database, "tlat", "none");
  EXPECT_EQ(RaisedCode([&] { missing.MakeKey(record); }), errors::kNoSuchField);
  // The failed calls above raised before storing anything, so the first generator's key is still
  // there.
  EXPECT_EQ(record.GetKey(), "-01129");
}

TEST_F(IndexGenTest, FieldAndBaseKeys) {
  auto database = Database("TEST", kTestTemplate, kTestRecordSize,
                           {RecordBytes({.key = "A", .number = -42, .name = ""})});
  ZelDbRecord& record = database->GetRecord(0);
  const IndexGenField name(*database, "tnam");
  EXPECT_EQ(name.GetName(), "tnam");
  EXPECT_EQ(name.GetWidth(), 7);
  name.MakeKey(record);
  EXPECT_EQ(record.GetKey(), "");
  // Each MakeKey replaces the key left by the one before, so the order of these checks matters:
  // "-42" must be present for the base generator below to show that it stores an empty key.
  IndexGenField(*database, "tnum").MakeKey(record);
  EXPECT_EQ(record.GetKey(), "-42");
  IndexGen("base", 3).MakeKey(record);
  EXPECT_EQ(record.GetKey(), "");
  // Unlike the latitude and longitude generator, this one looks its field up in the constructor,
  // so no MakeKey is needed to raise the error.
  EXPECT_EQ(RaisedMessage([&] { IndexGenField(*database, "none"); }),
            "Asked for field none which doesn't exist");
}

TEST_F(IndexGenTest, MultiJoinsTheTextsAndCutsToBothWidths) {
  const auto record = [](std::string_view first, std::string_view second, std::int32_t number) {
    ByteBuilder bytes;
    bytes.U32(1).Text(first, 4).Text(second, 2).I32(number);
    return bytes.Get();
  };
  auto database = Database("MULTI", "3\nmfst,4,4,C\nmsnd,8,2,C\nmnum,10,4,I\n", 14,
                           {record("AB", "CD", 123456), record("ABCD", "CD", 0), record("", "", 0)});
  const IndexGenMulti texts(*database, "mfst", "msnd");
  EXPECT_EQ(texts.GetName(), "mfst");
  // The sum of both field widths, 4 + 2, while the name comes from the first field alone.
  EXPECT_EQ(texts.GetWidth(), 6);
  const IndexGenMulti numberFirst(*database, "mnum", "msnd");
  struct Case {
    const IndexGenMulti* generator;
    std::int32_t position;
    const char* key;
  };
  // Texts are joined without their padding, so "AB" and "CD" give "ABCD". With the number first,
  // "123456" and "CD" make 8 characters, which are cut to the 4 + 2 bytes of the two fields,
  // although the number's text is longer than its own field.
  const Case cases[] = {
      {&texts, 0, "ABCD"}, {&texts, 1, "ABCDCD"}, {&texts, 2, ""}, {&numberFirst, 0, "123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ZelDbRecord& target = database->GetRecord(c.position);
    c.generator->MakeKey(target);
    EXPECT_EQ(target.GetKey(), c.key);
  }
  EXPECT_EQ(RaisedCode([&] { IndexGenMulti(*database, "mfst", "none"); }), errors::kNoSuchField);
  EXPECT_EQ(RaisedCode([&] { IndexGenMulti(*database, "none", "msnd"); }), errors::kNoSuchField);
}

TEST_F(IndexGenTest, AicaFallsBackToTheFaaIdentifierForTwoCharacters) {
  const auto record = [](std::string_view icao, std::string_view faa) {
    ByteBuilder bytes;
    bytes.U32(1).Text("k", 4).Text(icao, 4).Text(faa, 6);
    return bytes.Get();
  };
  // Only an identifier of exactly two characters is replaced by the other field: "EG" gives
  // "LONDON", while "E", "EGL" and even an empty one are kept as they are.
  auto database = Database(
      "AICA", "3\nakey,4,4,C\naica,8,4,C\nafaa,12,6,C\n", 18,
      {record("EG", "LONDON"), record("E", "F"), record("EGL", "F"), record("EGLL", "F"), record("", "F")});
  const IndexGenAica generator(*database);
  EXPECT_EQ(generator.GetName(), "aica");
  EXPECT_EQ(generator.GetWidth(), 4);
  const char* expected[] = {"LONDON", "E", "EGL", "EGLL", ""};  // not cut to the width
  for (std::int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ZelDbRecord& target = database->GetRecord(i);
    generator.MakeKey(target);
    EXPECT_EQ(target.GetKey(), expected[i]);
  }

  // Dropping the last 6 of the 18 bytes leaves a record that fits the template without the afaa
  // field.
  const auto firstTwelve = [](Bytes bytes) {
    bytes.resize(12);
    return bytes;
  };
  auto withoutFaa = Database("NOFAA", "2\nakey,4,4,C\naica,8,4,C\n", 12,
                             {firstTwelve(record("EGLL", "")), firstTwelve(record("EG", ""))});
  const IndexGenAica needsFaa(*withoutFaa);
  // The afaa field is looked up only when it is needed: "EGLL" gets its key without it, and "EG"
  // raises the error.
  needsFaa.MakeKey(withoutFaa->GetRecord(0));
  EXPECT_EQ(RaisedCode([&] { needsFaa.MakeKey(withoutFaa->GetRecord(1)); }), errors::kNoSuchField);
  auto withoutAica = Database("NOAICA", "1\nakey,4,4,C\n", 8, {});
  // The braces are needed: with parentheses the statement would declare a pointer named
  // withoutAica, and no generator would be constructed.
  EXPECT_EQ(RaisedCode([&] { IndexGenAica{*withoutAica}; }), errors::kNoSuchField);
}

}  // namespace
