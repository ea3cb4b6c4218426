/*
 * Pins the exact text that the JSON writer builds from a sequence of calls, and the calendar text
 * made from seconds since 1970. The writer tests start from a fresh writer, feed it values in
 * document order, take the text and compare it byte for byte, so commas, indentation, escapes and
 * newlines all count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dbtool/text/IsoTime.h"
#include "dbtool/text/JsonWriter.h"

namespace {

TEST(JsonWriterTest, NestsWithCommasAndIndentation) {
  JsonWriter json;
  json.BeginObject();
  json.Key("databases");
  json.BeginArray();
  json.BeginObject();
  json.Key("database");
  json.String("AIRPORT");
  json.Key("records");
  json.Number(std::int64_t{-12});
  json.Key("backup");
  json.Null();
  json.Key("loose");
  json.BeginArray();
  json.EndArray();
  json.EndObject();
  json.Bool(false);
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(json.TakeText(),
            "{\n"
            "  \"databases\": [\n"
            "    {\n"
            "      \"database\": \"AIRPORT\",\n"
            "      \"records\": -12,\n"
            "      \"backup\": null,\n"
            "      \"loose\": []\n"
            "    },\n"
            "    false\n"
            "  ]\n"
            "}\n");
  // Taking the text empties the writer, so a second call returns nothing.
  EXPECT_EQ(json.TakeText(), "");
}

TEST(JsonWriterTest, EscapesTextAndDecodesWindows1252) {
  JsonWriter json;
  json.BeginArray();
  json.String("a\"b\\c\n\x01\x7f");
  // The euro sign and the quotes where Latin-1 has control characters; 0x81 is undefined.
  json.Windows1252String("Z\xfcrich \x80\x93\x94\x81");
  json.String("Z\xc3\xbcrich");  // UTF-8 passes as it is
  json.EndArray();
  EXPECT_EQ(json.TakeText(),
            "[\n  \"a\\\"b\\\\c\\u000a\\u0001\\u007f\",\n"
            "  \"Z\xc3\xbcrich \xe2\x82\xac\xe2\x80\x9c\xe2\x80\x9d\xc2\x81\",\n"
            "  \"Z\xc3\xbcrich\"\n]\n");
}

TEST(JsonWriterTest, WritesNumbersThatReadBackExactly) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {-33.946111, "-33.946111"},
      {1e300, "1e+300"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  // A bare number ends without the newline that follows a closed outer object or array. NaN and
  // infinity have no JSON form and become null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonWriter json;
    json.Number(c.value);
    EXPECT_EQ(json.TakeText(), c.text);
  }
}

TEST(IsoTimeTest, FormatsCalendarTime) {
  EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00");
  EXPECT_EQ(IsoTime(951'827'696), "2000-02-29T12:34:56");
  EXPECT_EQ(IsoTime(2'147'483'647), "2038-01-19T03:14:07");
  // One second before the epoch has to borrow from the day and the year, which division rounding
  // toward zero would get wrong.
  EXPECT_EQ(IsoTime(-1), "1969-12-31T23:59:59");
}

}  // namespace
