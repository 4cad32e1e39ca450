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

// What the receiver takes of one read: a read that filled the limit may
// have cut its last piece, which is never taken in.
Paths receive_posix(std::string_view read) {
    bool cut = false;
    return decode_posix(orvane::app::drop_cut_piece(read, cut));
}

TEST(HandoffReceive, ReadThatFillsTheLimitLosesItsLastPiece) {
    Paths sent(50, "/" + std::string(98, 'x'));  // 100 bytes each with its bar
    // A cut to "/tmp" would name a whole shared folder.
    sent[40] = "/tmp/" + std::string(200, 'y');
    const std::string message = *build_handoff_message(sent);
    const std::string_view read = std::string_view(message).substr(0, HANDOFF_MAX_BYTES);

    bool cut = false;
    EXPECT_EQ(orvane::app::drop_cut_piece(read, cut).size(), 40u * 100 - 1);
    EXPECT_TRUE(cut);
    EXPECT_EQ(receive_posix(read), Paths(sent.begin(), sent.begin() + 40));

    // Cut inside a character: the cut piece goes, the rest is well-formed.
    std::string accents = "/a|/" + std::string(HANDOFF_MAX_BYTES - 6, 'a') + "é";
    EXPECT_EQ(receive_posix(std::string_view(accents).substr(0, HANDOFF_MAX_BYTES)), Paths{"/a"});
    // One piece filling the whole read: nothing is taken.
    EXPECT_EQ(receive_posix(std::string(HANDOFF_MAX_BYTES, '/')), Paths{});
    // Shorter reads are whole.
    EXPECT_EQ(receive_posix("/a|/b"), (Paths{"/a", "/b"}));
    EXPECT_EQ(orvane::app::drop_cut_piece("/a|/b", cut), "/a|/b");
    EXPECT_FALSE(cut);
}

TEST(HandoffMessages, LongListGoesInMessagesOfWholePathsUnderTheLimit) {
    Paths sent;
    for (int i = 0; i < 300; ++i) sent.push_back("/tmp/seleccion/archivo-" + std::to_string(1000 + i) + "-ñ.mp3");
    const auto messages = orvane::app::build_handoff_messages(sent);
    ASSERT_TRUE(messages);
    EXPECT_GE(messages->size(), 3u);
    Paths received;
    for (std::size_t i = 0; i < messages->size(); ++i) {
        const std::string& m = (*messages)[i];
        EXPECT_LT(m.size(), HANDOFF_MAX_BYTES);
        EXPECT_EQ(orvane::app::continues_handoff(m), i > 0);
        for (const auto& p : receive_posix(m)) {
            if (!p.empty()) received.push_back(p);
        }
    }
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(received[i], sent[i]) << "path " << i;

    // What fits goes as the one message it always was.
    EXPECT_EQ(orvane::app::build_handoff_messages({"/m/a.mp3", "/m/b.mp3"}),
              (std::vector<std::string>{"/m/a.mp3|/m/b.mp3"}));
    EXPECT_EQ(orvane::app::build_handoff_messages({}), std::vector<std::string>{});
    EXPECT_EQ(orvane::app::build_handoff_messages({"/m/\xff"}), std::nullopt);
    // A path no message can hold is left out; the others go.
    const std::string huge = "/" + std::string(HANDOFF_MAX_BYTES, 'h');
    EXPECT_EQ(orvane::app::build_handoff_messages({"/a", huge, "/b"}),
              (std::vector<std::string>{"/a|/b"}));
    EXPECT_FALSE(orvane::app::continues_handoff("/a|/b"));
    // Exactly at the edge: a message one byte under the limit stays one.
    const std::string edge = "/" + std::string(HANDOFF_MAX_BYTES - 5, 'e');
    const auto at_edge = orvane::app::build_handoff_messages({"/a", edge});
    ASSERT_EQ(at_edge->size(), 1u);
    EXPECT_EQ(at_edge->front().size(), HANDOFF_MAX_BYTES - 1);
    EXPECT_EQ(orvane::app::build_handoff_messages({"/ab", edge})->size(), 2u);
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
