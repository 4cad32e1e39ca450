/*
 * Pins the rules for a fetched notice: whether it is shown given the stored copy, how it is
 * written to a file and read back, and which characters the box displays. The stored copy reaches
 * notice_to_show through a callable, so the tests pass lambdas and touch no disk. Fetched body and
 * stored file must reduce to the same text, or a notice already stored would be shown again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "online/notice_rules.h"

namespace {

using orvane::LineEnd;
using orvane::online::NoticeError;
using orvane::online::notice_file_content;
using orvane::online::notice_text;
using orvane::online::notice_to_show;
using orvane::online::stored_notice_text;

struct DecisionCase {
    const char* name;
    std::string fetched;
    std::optional<std::string> stored;  // nothing: no file
    std::optional<std::string> shown;   // nothing: no notice this attempt
};

// The plain tests below can reuse this suite name, because the parameterized ones are registered
// as Cases/NoticeDecision.
class NoticeDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(NoticeDecision, ComparesTrimmedTexts) {
    const DecisionCase& c = GetParam();
    EXPECT_EQ(notice_to_show(c.fetched, [&] { return c.stored; }), c.shown);
}

// Both sides are trimmed and their line ends unified before comparing: a stored "a\rb\r\rc" reads
// as "a\nb\n\nc" and equals the fetched text, so nothing is shown. Differences inside the text,
// even of case or spacing, do count, and what is then shown is the trimmed fetched text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeDecision,
    ::testing::Values(
        DecisionCase{"Equal", "Mantenimiento el lunes", "Mantenimiento el lunes", std::nullopt},
        DecisionCase{"DiffersOnlyAtTheEnds", "\r\n  Mantenimiento\t\n", " Mantenimiento\n\n",
                     std::nullopt},
        DecisionCase{"UnicodeSpaceAtTheEnds", "\u00a0\u3000Aviso\u2028\u0085", "Aviso",
                     std::nullopt},
        DecisionCase{"LetterCaseInside", "Aviso nuevo", "aviso nuevo", "Aviso nuevo"},
        DecisionCase{"SpaceInside", "Aviso  nuevo", "Aviso nuevo", "Aviso  nuevo"},
        DecisionCase{"FetchedTrimmedBeforeShown", "  Nueva versión\n", "Vieja", "Nueva versión"},
        DecisionCase{"MissingStoredCopy", "Hola", std::nullopt, "Hola"},
        DecisionCase{"EmptyStoredCopy", "Hola", "", "Hola"},
        DecisionCase{"CrLfStoredLfFetched", "línea 1\nlínea 2", "línea 1\r\nlínea 2", std::nullopt},
        DecisionCase{"LoneCrStoredLfFetched", "a\nb\n\nc", "a\rb\r\rc", std::nullopt},
        DecisionCase{"CrLfFetchedLfStored", "a\r\nb", "a\nb", std::nullopt},
        DecisionCase{"ExtraBlankLineInside", "a\n\nb", "a\nb", "a\n\nb"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(NoticeDecision, EmptyFetchedTextNeverReadsTheStoredCopy) {
    // The last body is a no-break space and a line feed, so trimming must know Unicode spaces to
    // find it empty.
    for (const std::string body : {"", " \r\n\t ", "\u00a0\n"}) {
        bool read = false;
        EXPECT_EQ(notice_to_show(body, [&]() -> std::optional<std::string> {
                      read = true;
                      // Not valid UTF-8, so a call that did read the copy would throw as well as
                      // set the flag.
                      return "\xff";
                  }),
                  std::nullopt);
        EXPECT_FALSE(read) << body;
    }
}

// Both byte strings end in a lead byte without its continuation bytes. Such a copy raises an error
// instead of counting as missing, which would show the notice.
TEST(NoticeDecision, StoredCopyThatIsNotUtf8Fails) {
    EXPECT_THROW(notice_to_show("Hola", [] { return std::optional<std::string>("Hol\xe1"); }),
                 NoticeError);
    EXPECT_THROW(stored_notice_text("\xc3"), NoticeError);
}

TEST(NoticeFile, WritesPlatformLineEndsAndNothingAfterTheText) {
    EXPECT_EQ(notice_file_content("a\nb\n\nc", LineEnd::lf), "a\nb\n\nc");
    // Each line feed becomes a pair, so the blank line between b and c turns into two pairs in a
    // row. No line end is added after c.
    EXPECT_EQ(notice_file_content("a\nb\n\nc", LineEnd::crlf), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(notice_file_content("ñandú", LineEnd::crlf), "ñandú");
}

// What is written for a notice reads back as the same notice, whichever
// line ends the server used and the platform writes.
TEST(NoticeFile, ReadsBackAsTheFetchedNotice) {
    // The bodies mix all three line ends, some next to each other. The last is nothing but line
    // ends, so it has no notice to show and the final check holds without the file being read.
    const std::vector<std::string> bodies = {
        "uno", "uno\r\ndos", "uno\rdos\ntres\r\n\r\ncuatro", "\n\r\n a \r b \n", "\r\r\n\n",
    };
    for (const LineEnd line_end : {LineEnd::lf, LineEnd::crlf}) {
        for (const std::string& body : bodies) {
            const std::string notice = notice_text(body);
            const std::string file = notice_file_content(notice, line_end);
            EXPECT_EQ(stored_notice_text(file), notice) << body;
            EXPECT_EQ(notice_to_show(body, [&] { return std::optional(file); }), std::nullopt)
                << body;
        }
    }
}

}  // namespace

namespace {

// What the box shows: line breaks and tabs stay, every other C0 control and
// the bidirectional embeddings, overrides and isolates go; the rest of the
// text, accents and other scripts included, is untouched.
TEST(NoticeDisplay, DropsControlsAndDirectionOverrides) {
    using orvane::online::notice_display_text;
    // Hex escapes take every hex digit that follows, so "\x01" and "b" must be separate literals;
    // joined, they would be read as one escape, \x01b. Only the escape byte of "\x1b[31m" goes and
    // its printable rest stays. The 0x7f byte is not a C0 control and stays too, as does the
    // right-to-left mark U+200F, which is no embedding, override or isolate.
    const struct {
        std::string in, shown;
    } cases[] = {
        {"a\x01" "b\x07" "c\x1b[31md\x7f", "abc[31md\x7f"},
        {"línea 1\r\nlínea\t2\rtres", "línea 1\nlínea\t2\ntres"},
        {"pague a \u202Eacinóm\u202C hoy", "pague a acinóm hoy"},
        {"\u202A\u202B\u202D x \u2066\u2067\u2068\u2069", " x "},
        {"\u200F\u05E9\u05DC\u05D5\u05DD \u00A1Hola!", "\u200F\u05E9\u05DC\u05D5\u05DD \u00A1Hola!"},
    };
    for (const auto& c : cases) EXPECT_EQ(notice_display_text(c.in), c.shown) << c.in;
}

}  // namespace
