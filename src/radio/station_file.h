// The text of "radios.json": reading it into station records and writing
// them back in the program's fixed layout. No file access here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_end.h"
#include "radio/station.h"

namespace orvane::radio {


struct JsonMember;

// A JSON value kept as it was read, so that members the program has no use
// for can be written back unchanged.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    // A string's decoded UTF-8 content, a number's literal exactly as read,
    // "true" or "false"; empty for the other kinds.
    std::string text;
    std::vector<JsonValue> items;     // array
    std::vector<JsonMember> members;  // object, in the order read
    friend bool operator==(const JsonValue&, const JsonValue&);
};

struct JsonMember {
    std::string key;
    JsonValue value;
    friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// One station as the file holds it.
struct StationRecord {
    Station station;
    // Every member of the record's object as read, in its order ("name" and
    // "url" included). Empty for a station added or changed by the user, and
    // for one read with just "name" and "url" in that order: such a record is
    // written with exactly those two keys.
    std::vector<JsonMember> members_as_read;

    static StationRecord fresh(Station s) { return {std::move(s), {}}; }
    friend bool operator==(const StationRecord&, const StationRecord&) = default;
};

// The largest file that is read; a larger one is taken as unreadable
// rather than held in memory. A million stations fit well below it.
constexpr std::size_t max_station_file_bytes = std::size_t{128} << 20;

// What a readable file holds.
struct StationFileContent {
    std::vector<StationRecord> records;
    // Items of the list that are no station (not an object, "name" or "url"
    // missing or not a text, a text with a lone surrogate escape, which has
    // no UTF-8 form). They are not shown, and a save would not keep them.
    std::size_t left_out = 0;
    friend bool operator==(const StationFileContent&, const StationFileContent&) = default;
};

// Parses the whole file. Returns nothing when the bytes are not a station
// list: larger than max_station_file_bytes, not UTF-8, a byte-order mark,
// empty, malformed JSON (RFC 8259, nothing accepted beyond it), nested
// deeper than a list of records needs by far, not an array, or holding
// more further members than a hand-made file would. Where an object
// repeats a key, the last value counts, at the place of the first.
std::optional<StationFileContent> read_station_file(std::string_view bytes);

// The file's text for `records`: pure ASCII, one member per line, four
// spaces per level, no line end after the closing bracket; "[]" when empty.
std::string write_station_file(const std::vector<StationRecord>& records, LineEnd line_end);

// `utf8` as a JSON string literal with the quotation marks: \" \\ \b \f \n
// \r \t, every other character outside U+0020..U+007E as \u with lower-case
// hex (surrogate pairs above U+FFFF), the solidus plain. A byte that is not
// part of well-formed UTF-8 is written as U+FFFD.
std::string json_string_literal(std::string_view utf8);

}  // namespace orvane::radio
