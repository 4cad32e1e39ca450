#include "app/handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvane::app::build_handoff_message;
using orvane::app::decode_handoff_message;
using orvane::app::HANDOFF_MAX_BYTES;
using orvane::app::HandoffError;
using Paths = std::vector<std::string>;

namespace {
// The cases are written with Posix paths; the rules are the same wherever
// the tests run.
Paths decode_posix(std::string_view received) {
    return decode_handoff_message(received, orvane::PathStyle::Posix);
}
}  // namespace

TEST(HandoffMessage, JoinsPathsInOrderWithOneBarBetween) {
    EXPECT_EQ(build_handoff_message({"/m/a.mp3", "/m/b c.wav", "/m/ñandú.ogg"}),
              "/m/a.mp3|/m/b c.wav|/m/ñandú.ogg");
    EXPECT_EQ(build_handoff_message({"/solo"}), "/solo");
    EXPECT_EQ(build_handoff_message({""}), "");
    EXPECT_EQ(build_handoff_message({}), "");
}

TEST(HandoffMessage, PathThatIsNotUtf8GivesNoMessage) {
    EXPECT_EQ(build_handoff_message({"/m/ok.mp3", "/m/\xff.mp3"}), std::nullopt);
}

struct DecodeCase {
    const char* name;
    std::string received;
    Paths paths;
};

class HandoffDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(HandoffDecode, CutsAtEveryBarKeepingEmptyPieces) {
    EXPECT_EQ(decode_posix(GetParam().received), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffDecode,
    testing::Values(
        DecodeCase{"Nothing", "", {}},
        DecodeCase{"One", "/m/a.mp3", {"/m/a.mp3"}},
        DecodeCase{"Two", "/m/a.mp3|/m/b.mp3", {"/m/a.mp3", "/m/b.mp3"}},
        DecodeCase{"DoubleBar", "/a||/b", {"/a", "", "/b"}},
        DecodeCase{"BarsAtBothEnds", "|/a|", {"", "/a", ""}},
        DecodeCase{"OnlyABar", "|", {"", ""}},
        DecodeCase{"BarInsideAPathSplitsIt", "/m/rock|/pop.mp3", {"/m/rock", "/pop.mp3"}},
        DecodeCase{"NothingTrimmed", "/a |/b\n", {"/a ", "/b\n"}},
        DecodeCase{"Accents", "/música/canción.mp3", {"/música/canción.mp3"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(HandoffDecode, RejectsBytesThatAreNotStrictUtf8) {
    for (const std::string bad : {"/a\xff", "/a\xc3", "/\xed\xa0\x80", "/\xc0\xaf"}) {
        EXPECT_THROW(decode_posix(bad), HandoffError) << testing::PrintToString(bad);
    }
}

// What the receiver sees of a long message is its first 4,096 bytes.
TEST(HandoffDecode, SizeLimitKeepsWholePathsAndTheCutOne) {
    const std::string path(99, 'x');  // 100 bytes with its bar
    Paths sent(50, "/" + path.substr(1));
    const std::string message = *build_handoff_message(sent);
    ASSERT_GT(message.size(), HANDOFF_MAX_BYTES);

    const Paths got = decode_posix(std::string_view(message).substr(0, HANDOFF_MAX_BYTES));
    ASSERT_EQ(got.size(), 41u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(got[i], sent[i]);
    EXPECT_EQ(got[40], sent[40].substr(0, HANDOFF_MAX_BYTES - 40 * 100));
}

TEST(HandoffDecode, SizeLimitInsideAMultiByteCharacterFails) {
    // "é" is two bytes; put its first byte at the last place that is read.
    std::string message = "/" + std::string(HANDOFF_MAX_BYTES - 2, 'a');
    message += "é|/b";
    EXPECT_THROW(decode_posix(std::string_view(message).substr(0, HANDOFF_MAX_BYTES)),
                 HandoffError);
    EXPECT_NO_THROW(decode_posix(std::string_view(message).substr(0, HANDOFF_MAX_BYTES + 1)));
}

// Only absolute paths come from a launch; anything else (a web page's
// request through a browser, a relative name) makes the message no hand-off.
TEST(HandoffDecode, RejectsAMessageWithAPieceThatNoLaunchSends) {
    using orvane::PathStyle;
    for (const std::string bad : {"GET /x|/m/a.mp3|y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                  "/m/a.mp3|b.mp3", "a.mp3", "/m/a.mp3| /m/b.mp3", "./a",
                                  // a sent path that held a bar
                                  "/m/rock|pop.mp3"}) {
        EXPECT_THROW(decode_posix(bad), HandoffError)
            << testing::PrintToString(bad);
    }
    EXPECT_THROW(decode_handoff_message("C:\\m\\a.mp3|\\m\\b.mp3", PathStyle::Windows), HandoffError);
    EXPECT_THROW(decode_handoff_message("C:m\\a.mp3", PathStyle::Windows), HandoffError);
    EXPECT_THROW(decode_handoff_message("/m/a.mp3", PathStyle::Windows), HandoffError);
    EXPECT_EQ(decode_handoff_message("C:\\m\\a.mp3|d:/b.mp3|\\\\srv\\share\\c.mp3", PathStyle::Windows),
              (Paths{"C:\\m\\a.mp3", "d:/b.mp3", "\\\\srv\\share\\c.mp3"}));
}
