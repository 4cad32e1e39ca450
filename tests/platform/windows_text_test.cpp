// UTF-8 <-> UTF-16 at the system boundary.
#include <gtest/gtest.h>

#include "platform/windows_text.h"

using orvane::platform::narrow;
using orvane::platform::SystemError;
using orvane::platform::widen;

namespace {

// Runs one table of texts, each spelled in UTF-8 and UTF-16, through widen and narrow in both
// directions. Broken input is tested apart, since the two differ there: widen throws, while narrow
// puts in a substitute.
struct RoundTrip {
    const char* utf8;
    const wchar_t* utf16;
};

class WindowsText : public testing::TestWithParam<RoundTrip> {};

TEST_P(WindowsText, ConvertsBothWays) {
    EXPECT_EQ(widen(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(narrow(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsText,
    testing::Values(RoundTrip{"", L""},
                    RoundTrip{"C:\\Música\\canción.mp3", L"C:\\M\u00fasica\\canci\u00f3n.mp3"},
                    // Beyond the basic plane: a surrogate pair in UTF-16.
                    RoundTrip{"D:\\\xF0\x9F\x8E\xB5.mp3", L"D:\\\xD83C\xDFB5.mp3"}));

TEST(WindowsText, RejectsTextThatIsNotUtf8) {
    // A lead byte alone, a Latin-1 letter, an encoded surrogate and an overlong slash.
    for (const char* bad : {"\xC3", "caf\xE9", "\xED\xA0\x80", "\xC0\xAF"}) {
        EXPECT_THROW(widen(bad), SystemError) << testing::PrintToString(bad);
    }
}

TEST(WindowsText, LoneSurrogateBecomesReplacementCharacter) {
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    // The literal is split because "b" is a hex digit and would join the escape before it.
    EXPECT_EQ(narrow(lone), "a\xEF\xBF\xBD" "b");
}

}  // namespace
