/*
 * Checks the two halves of the public station list: text parsed into pairs of name and address,
 * and a search over the names that ignores case. The parser is driven by a table whose rows hold a
 * text and the stations it must give, so a new rule can be pinned with a new row. The search runs
 * on names lowered once beforehand and answers with indices, which fit the station vector because
 * the lowered names keep its order. Lowering is also tested by itself, since the search rests on
 * it.
 */
#include "radio/public_list.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using orvane::radio::filter_names;
using orvane::radio::lowered_names;
using orvane::radio::parse_public_list;
using orvane::radio::Station;
using orvane::radio::unicode_lower;
using testing::ElementsAre;
using testing::IsEmpty;

// The label becomes part of the gtest case name, so it must be unique and hold nothing but
// letters, digits and underscores.
struct ParseCase {
    const char* label;
    std::string text;
    std::vector<Station> expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ParseCase;
// without it a failure would dump the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class ParsePublicList : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsePublicList, GivesTheAcceptedStationsInOrder) {
    EXPECT_EQ(parse_public_list(GetParam().text), GetParam().expected);
}

const std::vector<ParseCase> parse_cases = {
    {"two_pairs_crlf", "Uno:\r\nhttp://a/1\r\nDos:\r\nhttps://b/2\r\n",
     {{"Uno", "http://a/1"}, {"Dos", "https://b/2"}}},
    {"two_colons_both_go", "Radio::\nhttp://a\n", {{"Radio", "http://a"}}},
    {"space_before_colon_stays", "Radio :\nhttp://a\n", {{"Radio ", "http://a"}}},
    {"lone_colon_empty_name", ":\nhttp://a\n", {{"", "http://a"}}},
    {"inner_colons_stay", "Radio: FM 1:\nhttp://a\n", {{"Radio: FM 1", "http://a"}}},
    {"colon_not_at_end", "Radio: FM\nhttp://a\n", {}},
    {"capital_scheme", "A:\nHTTP://a\nB:\nHttps://b\nC:\nhttp://c\n", {{"C", "http://c"}}},
    {"other_schemes", "A:\nrtsp://a\nB:\nmms://b\nC:\nhttp:/c\nD:\nhttps:://d\n", {}},
    {"address_kept_as_trimmed", "A:\n  http://a b c  \n", {{"A", "http://a b c"}}},
    {"blank_and_space_lines_between_a_pair", "\n\nA:\n\n \t \r\n\nhttp://a\n\n\n", {{"A", "http://a"}}},
    {"five_lines_fifth_ignored", "A:\nhttp://a\nB:\nhttp://b\nC:\n",
     {{"A", "http://a"}, {"B", "http://b"}}},
    {"missing_name_drops_the_rest", "A:\nhttp://a\nhttp://b\nC:\nhttp://c\nD:\nhttp://d\n",
     {{"A", "http://a"}}},
    {"extra_line_shifts_everything", "intro\nA:\nhttp://a\nB:\nhttp://b\n", {}},
    {"cr_only_is_one_line", "A:\rhttp://a\rB:\rhttp://b\r", {}},
    {"bom_stays_in_the_first_name", "\xEF\xBB\xBF" "A:\nhttp://a\n", {{"\xEF\xBB\xBF" "A", "http://a"}}},
    // U+3000, U+00A0, U+001C, U+001F, U+0085, U+1680, U+2000, U+200A, U+2028,
    // U+2029, U+202F, U+205F, \v, \f around the lines.
    {"exotic_white_space_trimmed",
     "\xE3\x80\x80\xC2\xA0" "A:\x1C\x1F\n"
     "\xC2\x85\xE1\x9A\x80http://a\xE2\x80\x80\xE2\x80\x8A\n"
     "\xE2\x80\xA8\xE2\x80\xA9\n\v\f\xE2\x80\xAF\xE2\x81\x9F\n",
     {{"A", "http://a"}}},
    // U+200B and U+FEFF are not white space: the name line does not end in ":".
    {"zero_width_space_not_trimmed", "A:\xE2\x80\x8B\nhttp://a\nB:\xEF\xBB\xBF\nhttp://b\n", {}},
    {"duplicates_remain", "A:\nhttp://a\nA:\nhttp://a\n", {{"A", "http://a"}, {"A", "http://a"}}},
    {"empty", "", {}},
    {"blank_lines_only", "\n \n\t\n\r\n", {}},
    {"single_line", "A:", {}},
    {"no_final_newline", "A:\nhttp://a", {{"A", "http://a"}}},
    {"unicode_name", "Radio Ñandú 103.5:\nhttps://ñ.example/flujo\n",
     {{"Radio Ñandú 103.5", "https://ñ.example/flujo"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParsePublicList, testing::ValuesIn(parse_cases),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(UnicodeLower, UsesTheFullMapping) {
    // Ñ and Á take two bytes each in UTF-8, so lowering byte by byte as ASCII would leave them
    // unchanged.
    EXPECT_EQ(unicode_lower("ROCK Ñandú ÁFRICA"), "rock ñandú áfrica");
    // U+0130 becomes "i" followed by U+0307: one character gives two.
    EXPECT_EQ(unicode_lower("\xC4\xB0stanbul"), "i\xCC\x87stanbul");
    EXPECT_EQ(unicode_lower(""), "");
}

class FilterNames : public testing::Test {
protected:
    // The order matters, as the tests name stations by index. Jazz, at 2, has "rock" in its
    // address alone, so finding it would show that addresses are searched.
    const std::vector<Station> stations = {
        {"Rock FM", "http://a"},       {"ROCKOLA", "http://b"},    {"Jazz", "http://rock"},
        {"Radio Ñandú", "http://c"},   {"\xC4\xB0STANBUL", "http://d"},
        {"Clásica", "http://e"},       {"rock", "http://f"},
    };
    // Must stay declared after stations: members are initialised in the order of declaration, and
    // this one reads the other.
    const std::vector<std::string> lowered = lowered_names(stations);
};

TEST_F(FilterNames, MatchesAnywhereRegardlessOfCaseAndNeverTheAddress) {
    EXPECT_THAT(filter_names(lowered, "rock"), ElementsAre(0, 1, 6));
    EXPECT_THAT(filter_names(lowered, "RoCk"), ElementsAre(0, 1, 6));
    EXPECT_THAT(filter_names(lowered, "kol"), ElementsAre(1));
    EXPECT_THAT(filter_names(lowered, "ÑANDÚ"), ElementsAre(3));
    EXPECT_THAT(filter_names(lowered, "http"), IsEmpty());
}

TEST_F(FilterNames, EmptyQueryGivesEverythingInOrder) {
    EXPECT_THAT(filter_names(lowered, ""), ElementsAre(0, 1, 2, 3, 4, 5, 6));
}

TEST_F(FilterNames, QueryIsNotTrimmed) {
    // A space occurs in "rock fm" and "radio ñandú", at 0 and 3; trimming would turn this query
    // into the empty one, which matches everything.
    EXPECT_THAT(filter_names(lowered, " "), ElementsAre(0, 3));
    EXPECT_THAT(filter_names(lowered, "rock "), ElementsAre(0));
}

TEST_F(FilterNames, ACharacterThatLowersToTwoMatchesOnlyItsFullMapping) {
    // "İSTANBUL" lowers to "i̇stanbul": "ist" is not in it, "İst" is.
    EXPECT_THAT(filter_names(lowered, "ist"), IsEmpty());
    // The query goes through the same mapping as the names, so it becomes i, U+0307, s, t and
    // matches the start of the name at 4.
    EXPECT_THAT(filter_names(lowered, "\xC4\xB0st"), ElementsAre(4));
    EXPECT_THAT(filter_names(lowered, "i\xCC\x87"), ElementsAre(4));
    EXPECT_THAT(filter_names(lowered, "stanbul"), ElementsAre(4));
}

}  // namespace
