/*
 * Fixes the stored form of the station list and the way back from it: the exact bytes written,
 * what survives of a record beyond its name and address, and where the reader stops leaving out
 * single items and refuses the whole text. The writer takes records, so plain stations are first
 * wrapped as fresh ones; the reader gives an optional with the records and a count of the items
 * left out. Writing, reading and writing again must give the same bytes, which ties the two sides
 * together. Tables carry most cases, and small helpers build their JSON.
 */
#include "radio/station_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::radio {
namespace {

// A fresh record has no further keys, so it is written as name and then url.
std::vector<StationRecord> fresh(const std::vector<Station>& stations) {
    std::vector<StationRecord> out;
    for (const auto& s : stations) out.push_back(StationRecord::fresh(s));
    return out;
}

// Reduces records to name and address, so a comparison by this route says nothing about further
// keys; those are checked through the written bytes.
std::vector<Station> stations_of(const std::vector<StationRecord>& records) {
    std::vector<Station> out;
    for (const auto& r : records) out.push_back(r.station);
    return out;
}

// Both arguments are finished JSON literals, with their quotes and escapes, and go in unchanged.
// That keeps the expected bytes independent of the writer's own escaping.
std::string one_record(const std::string& name_literal, const std::string& url_literal) {
    return "[\n    {\n        \"name\": " + name_literal + ",\n        \"url\": " + url_literal +
           "\n    }\n]";
}

// The bytes use bare line feeds, matching the LineEnd::lf that the test passes.
struct WriteCase {
    const char* what;
    std::vector<Station> stations;
    std::string bytes;
};

class StationFileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(StationFileWrite, WritesExactBytesAndReadsBackTheSameStations) {
    const auto& c = GetParam();
    const std::string written = write_station_file(fresh(c.stations), LineEnd::lf);
    EXPECT_EQ(written, c.bytes);

    const auto back = read_station_file(written);
    // An assertion rather than an expectation, because the lines after it dereference the
    // optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(stations_of(back->records), c.stations);
    EXPECT_EQ(back->left_out, 0u);
    // A record read back and saved unchanged keeps its bytes.
    EXPECT_EQ(write_station_file(back->records, LineEnd::lf), c.bytes);
}

// The output is pure ASCII: control characters, delete and everything beyond ASCII become escapes
// with lower-case hex digits, while "/" stays plain. A character above U+FFFF takes a surrogate
// pair: for U+1F3B7, subtracting 0x10000 leaves 0xF3B7, whose upper bits 0x3C give d83c and whose
// lower ten bits 0x3B7 give dfb7. Strings with a NUL need their explicit length, since the
// constructor without one would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, StationFileWrite,
    testing::Values(
        WriteCase{"empty", {}, "[]"},
        WriteCase{"one_station_solidus_plain",
                  {{"Radio Uno", "http://radio.example/live/stream.mp3"}},
                  one_record("\"Radio Uno\"", "\"http://radio.example/live/stream.mp3\"")},
        WriteCase{"letter_beyond_ascii", {{"Música Única", "u"}},
                  one_record("\"M\\u00fasica \\u00danica\"", "\"u\"")},
        WriteCase{"emoji_as_surrogate_pair", {{"Jazz \xF0\x9F\x8E\xB7", "u"}},
                  one_record("\"Jazz \\ud83c\\udfb7\"", "\"u\"")},
        WriteCase{"control_characters", {{std::string("a\x01\b\f\n\r\t\x1f", 8) + "z", "u"}},
                  one_record("\"a\\u0001\\b\\f\\n\\r\\t\\u001fz\"", "\"u\"")},
        WriteCase{"nul_and_delete", {{std::string("a\0b\x7f", 4), "u"}},
                  one_record("\"a\\u0000b\\u007f\"", "\"u\"")},
        WriteCase{"quote_and_backslash", {{"Say \"hi\" \\o/", "C:\\x"}},
                  one_record("\"Say \\\"hi\\\" \\\\o/\"", "\"C:\\\\x\"")},
        WriteCase{"untrimmed_and_empty_texts", {{"  pad  ", ""}},
                  one_record("\"  pad  \"", "\"\"")},
        WriteCase{"bmp_and_line_separator", {{"\xE2\x82\xAC\xE2\x80\xA8\xEF\xBF\xBF", "u"}},
                  one_record("\"\\u20ac\\u2028\\uffff\"", "\"u\"")},
        WriteCase{"two_stations_in_order",
                  {{"B", "http://b"}, {"A", "http://a"}},
                  "[\n    {\n        \"name\": \"B\",\n        \"url\": \"http://b\"\n    },\n"
                  "    {\n        \"name\": \"A\",\n        \"url\": \"http://a\"\n    }\n]"}),
    [](const testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.what); });

// The reader must take carriage returns as white space between tokens, or a file written this way
// could not be loaded again.
TEST(StationFile, WindowsLineEndsAreCrLfWithNoneAfterTheLastBracket) {
    const std::string written =
        write_station_file(fresh({{"B", "http://b"}, {"A", "http://a"}}), LineEnd::crlf);
    EXPECT_EQ(written,
              "[\r\n    {\r\n        \"name\": \"B\",\r\n        \"url\": \"http://b\"\r\n    },\r\n"
              "    {\r\n        \"name\": \"A\",\r\n        \"url\": \"http://a\"\r\n    }\r\n]");
    // An empty list has no line breaks at all, so both line ends give the same two bytes.
    EXPECT_EQ(write_station_file({}, LineEnd::crlf), "[]");
    const auto back = read_station_file(written);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(stations_of(back->records), (std::vector<Station>{{"B", "http://b"}, {"A", "http://a"}}));
}

TEST(StationFile, InvalidUtf8InAStationIsWrittenAsReplacementCharacter) {
    // The literal is split because b is a hex digit: joined, the escape would read as \xffb
    // instead of the byte 0xff followed by the letter.
    EXPECT_EQ(json_string_literal("a\xff" "b"), "\"a\\ufffdb\"");
}

// Layout and string escapes are normalised, so "jazz\/soul" comes back as "jazz/soul", but key
// order and the spelling of numbers are kept. Passing numbers through a floating-point type would
// break this, turning 1.50e+2 into 150 or the like.
TEST(StationFile, FurtherKeysSurviveInTheirOrderUntilTheRecordIsReplaced) {
    const std::string file =
        "[{\"url\":\"http://x\", \"genre\": \"jazz\\/soul\", \"name\": \"X\","
        " \"bitrate\": 1.50e+2, \"tags\": [1, {\"a\": null, \"b\": false}, [], {}],"
        " \"fav\": true},\n"
        " {\"name\": \"Y\", \"url\": \"http://y\", \"id\": -0}]";
    auto content = read_station_file(file);
    ASSERT_TRUE(content.has_value());
    auto* records = &content->records;
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].station, (Station{"X", "http://x"}));

    // Here url stays before name, as in the input. Each level of nesting adds four spaces, and
    // empty arrays and objects stay on one line.
    const std::string kept_first =
        "    {\n"
        "        \"url\": \"http://x\",\n"
        "        \"genre\": \"jazz/soul\",\n"
        "        \"name\": \"X\",\n"
        "        \"bitrate\": 1.50e+2,\n"
        "        \"tags\": [\n"
        "            1,\n"
        "            {\n"
        "                \"a\": null,\n"
        "                \"b\": false\n"
        "            },\n"
        "            [],\n"
        "            {}\n"
        "        ],\n"
        "        \"fav\": true\n"
        "    }";
    EXPECT_EQ(write_station_file(*records, LineEnd::lf),
              "[\n" + kept_first +
                  ",\n    {\n        \"name\": \"Y\",\n        \"url\": \"http://y\",\n"
                  "        \"id\": -0\n    }\n]");

    // The changed record loses its further keys; the other keeps them.
    (*records)[1] = StationRecord::fresh({"Z", "http://z"});
    EXPECT_EQ(write_station_file(*records, LineEnd::lf),
              "[\n" + kept_first +
                  ",\n    {\n        \"name\": \"Z\",\n        \"url\": \"http://z\"\n    }\n]");
}

// Hex digits are accepted in either case, and of two equal keys the last value wins while the
// first position is kept.
TEST(StationFile, ReadsEscapesWhitespaceAndRepeatedKeys) {
    const auto content = read_station_file(
        "\r\n [ {\"name\" : \"\\u00DA\\u00fa\\/\\ud83c\\udfb7\\\"\\\\\\b\\f\\n\\r\\t\",\t"
        "\"url\":\"old\", \"url\": \"new\"} ] \n");
    ASSERT_TRUE(content.has_value());
    const auto* records = &content->records;
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].station.name, "\xC3\x9A\xC3\xBA/\xF0\x9F\x8E\xB7\"\\\b\f\n\r\t");
    EXPECT_EQ((*records)[0].station.url, "new");
    // The repeated key is written once, where it first stood.
    EXPECT_EQ(write_station_file(*records, LineEnd::lf),
              one_record("\"\\u00da\\u00fa/\\ud83c\\udfb7\\\"\\\\\\b\\f\\n\\r\\t\"", "\"new\""));
}

// The string constructor repeats a single character only, and the large case below needs a piece
// of two. Reserving first avoids regrowing a string of some four million bytes.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Here left_out counts top-level items of the array, not the faults inside them.
struct LeftOutCase {
    const char* what;
    std::string bytes;
    std::vector<Station> kept;
    std::size_t left_out;
};

class StationFileLeftOut : public testing::TestWithParam<LeftOutCase> {};

// Items that are no station are counted and left out; the stations around
// them are read as they stand.
TEST_P(StationFileLeftOut, KeepsTheOtherStations) {
    const auto content = read_station_file(GetParam().bytes);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(stations_of(content->records), GetParam().kept);
    EXPECT_EQ(content->left_out, GetParam().left_out);
}

const std::string uno = "{\"name\":\"Uno\",\"url\":\"http://1\"}";
const std::string dos = "{\"name\":\"Dos\",\"url\":\"http://2\"}";

// These texts all follow the JSON grammar, so a fault costs one item and not the file. A lone
// surrogate escape is well formed but stands for no character; it drops its record even when it
// sits in a member other than name and url. A nested array such as [[[]]] counts once, which makes
// four items left out in items_that_are_no_object.
INSTANTIATE_TEST_SUITE_P(
    Table, StationFileLeftOut,
    testing::Values(
        LeftOutCase{"record_without_url", "[" + uno + "," + dos + ",{\"name\":\"SinURL\"}]",
                    {{"Uno", "http://1"}, {"Dos", "http://2"}}, 1},
        LeftOutCase{"record_without_name", "[{\"url\": \"b\"}," + uno + "]", {{"Uno", "http://1"}}, 1},
        LeftOutCase{"number_and_null", "[{\"name\": 7, \"url\": \"b\"}," + uno + ",{\"name\": \"a\", \"url\": null}]",
                    {{"Uno", "http://1"}}, 2},
        LeftOutCase{"lone_high_surrogate", "[" + uno + ",{\"name\": \"\\ud83c\", \"url\": \"b\"}]", {{"Uno", "http://1"}}, 1},
        LeftOutCase{"lone_low_surrogate", "[{\"name\": \"\\udfb7\", \"url\": \"b\"}," + dos + "]", {{"Dos", "http://2"}}, 1},
        LeftOutCase{"high_surrogate_then_other_escape",
                    "[{\"name\": \"\\ud83c\\u0041\", \"url\": \"b\"}," + dos + "]", {{"Dos", "http://2"}}, 1},
        LeftOutCase{"lone_surrogate_in_a_further_member",
                    "[{\"name\": \"a\", \"url\": \"b\", \"x\": [\"\\udc00\"]}," + dos + "]", {{"Dos", "http://2"}}, 1},
        LeftOutCase{"items_that_are_no_object", "[1, \"x\", null, [[[]]], " + uno + "]", {{"Uno", "http://1"}}, 4},
        LeftOutCase{"only_items_that_are_no_station", "[[], {}]", {}, 2}),
    [](const testing::TestParamInfo<LeftOutCase>& p) { return std::string(p.param.what); });

struct UnreadableCase {
    const char* what;
    std::string bytes;
};

// The table's cases run under the prefix Table/, so the plain test further down that uses the same
// suite name forms a suite of its own.
class StationFileUnreadable : public testing::TestWithParam<UnreadableCase> {};

// Refusal is an empty optional, which a caller can tell from "[]", a readable list with no
// stations.
TEST_P(StationFileUnreadable, IsRefused) {
    EXPECT_FALSE(read_station_file(GetParam().bytes).has_value());
}

// Valid by itself, so in the rows built around it the refusal comes from what surrounds it.
const std::string ok_record = "{\"name\": \"a\", \"url\": \"b\"}";

INSTANTIATE_TEST_SUITE_P(
    Table, StationFileUnreadable,
    testing::Values(
        UnreadableCase{"empty", ""},
        UnreadableCase{"only_whitespace", " \n"},
        UnreadableCase{"byte_order_mark", "\xEF\xBB\xBF[]"},
        UnreadableCase{"not_utf8", "[{\"name\": \"\xE9t\xE9\", \"url\": \"b\"}]"},
        UnreadableCase{"overlong_utf8", "[{\"name\": \"\xC0\xAF\", \"url\": \"b\"}]"},
        UnreadableCase{"cut_document", "[" + ok_record},
        UnreadableCase{"trailing_comma", "[" + ok_record + ",]"},
        UnreadableCase{"trailing_text", "[" + ok_record + "] x"},
        UnreadableCase{"two_documents", "[] []"},
        UnreadableCase{"single_quotes", "[{'name': 'a', 'url': 'b'}]"},
        UnreadableCase{"raw_line_feed_in_string", "[{\"name\": \"a\nb\", \"url\": \"b\"}]"},
        UnreadableCase{"unknown_escape", "[{\"name\": \"\\x41\", \"url\": \"b\"}]"},
        UnreadableCase{"short_u_escape", "[{\"name\": \"\\u12\", \"url\": \"b\"}]"},
        UnreadableCase{"leading_zero", "[{\"name\": \"a\", \"url\": \"b\", \"n\": 01}]"},
        UnreadableCase{"bare_fraction", "[{\"name\": \"a\", \"url\": \"b\", \"n\": .5}]"},
        UnreadableCase{"nan", "[{\"name\": \"a\", \"url\": \"b\", \"n\": NaN}]"},
        UnreadableCase{"comment", "[ // none\n]"},
        UnreadableCase{"too_deep", "[{\"name\": \"a\", \"url\": \"b\", \"n\": " +
                                       std::string(100000, '[') + std::string(100000, ']') + "}]"},
        UnreadableCase{"object_at_top", ok_record},
        UnreadableCase{"string_at_top", "\"radios\""},
        UnreadableCase{"bad_escape_after_high_surrogate", "[{\"name\": \"\\ud83c\\u12\", \"url\": \"b\"}]"}),
    [](const testing::TestParamInfo<UnreadableCase>& p) { return std::string(p.param.what); });

// Built inside the test: as table rows these would be made, and copied, by
// every process the test runner starts for any case of this program.
TEST(StationFileUnreadable, LargerThanAnyListOrTooManyFurtherValues) {
    EXPECT_FALSE(read_station_file(std::string(max_station_file_bytes + 1, ' ')).has_value());
    // This text is well-formed JSON: n holds one zero plus 2,000,000 more, 2,000,001 values in a
    // single record, so it is the amount and not the grammar that must get it refused.
    EXPECT_FALSE(read_station_file("[{\"name\": \"a\", \"url\": \"b\", \"n\": [0" +
                                   repeat(",0", 2'000'000) + "]}]")
                     .has_value());
}

}  // namespace
}  // namespace orvane::radio
