/*
 * Checks the player's pure rules: which entry comes next or before, and how titles, times, slider
 * positions and volume are worked out and worded. The choice of entry is driven by a table whose
 * rows each feed both next_step and previous_index, with a fake generator in place of the random
 * one, so shuffle results are fixed and the requests made to it can be compared. The remaining
 * tests call one or two functions with literal values and share no state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "player/transport_rules.h"

namespace {

using namespace orvane::player;
using Kind = NextStep::Kind;

// Typed as optional<long> so that a table row can say that there is no previous entry.
constexpr std::optional<long> none = std::nullopt;

// Stands for the shuffle generator: answers a fixed index per count that no
// ordered rule would give for the cases below, and records what it was asked.
struct FakeDraw {
    std::vector<long> asked;
    // The returned function captures this, so the FakeDraw must outlive it and stay where it is;
    // the test keeps it as a local for both calls.
    DrawIndex fn() {
        return [this](long count) {
            asked.push_back(count);
            // Gives 2 for five entries and 0 for one. From entry 0 or 4 of five, 2 is neither
            // neighbour, so a shuffle row cannot pass by plain stepping.
            return count / 2;
        };
    }
};

// One row serves both directions, but repeat goes only to next_step: previous_index takes no such
// argument.
struct StepCase {
    const char* name;
    long current;
    long count;
    bool shuffle;
    bool repeat;
    NextStep next;
    std::optional<long> previous;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PrevNext : public ::testing::TestWithParam<StepCase> {};

TEST_P(PrevNext, ChoosesTheEntry) {
    const StepCase& c = GetParam();
    FakeDraw draw;
    EXPECT_EQ(next_step(c.current, c.count, c.shuffle, c.repeat, draw.fn()), c.next);
    EXPECT_EQ(previous_index(c.current, c.count, c.shuffle, draw.fn()), c.previous);
    // The generator is asked, with the whole count, exactly when shuffle
    // picks an entry.
    const std::vector<long> expected_asks =
        c.shuffle && c.count > 0 ? std::vector<long>{c.count, c.count} : std::vector<long>{};
    // Both calls share one FakeDraw, so a shuffled list with five entries must leave {5, 5}, while
    // an empty or ordered one must leave nothing.
    EXPECT_EQ(draw.asked, expected_asks);
}

constexpr NextStep play(long i) { return {Kind::play, i}; }
// Steps that start no entry carry index -1, and the comparison with the expected step is on the
// whole value.
constexpr NextStep stop{Kind::stop, -1};
constexpr NextStep nothing{Kind::nothing, -1};

// The ordered previous entries all agree with current - 1 wrapped into the count: 0 of five gives
// 4, -1 (nothing started) gives -2 and so 3, and 7 in a list shrunk to five gives 6 and so 1.
// Going forward, only repeat wraps; without it, the last entry or one past the end stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrevNext,
    ::testing::Values(
        // name, current, count, shuffle, repeat, next, previous
        StepCase{"EmptyDoesNothing", -1, 0, false, false, nothing, none},
        StepCase{"EmptyWithRepeat", 0, 0, false, true, nothing, none},
        StepCase{"EmptyWithShuffle", -1, 0, true, true, nothing, none},
        StepCase{"SingleBeforeAnyStart", -1, 1, false, false, play(0), 0},
        StepCase{"SingleAtEndStops", 0, 1, false, false, stop, 0},
        StepCase{"SingleAtEndRepeats", 0, 1, false, true, play(0), 0},
        StepCase{"SingleShuffleStartsItAgain", 0, 1, true, false, play(0), 0},
        StepCase{"FiveBeforeAnyStart", -1, 5, false, false, play(0), 3},
        StepCase{"FiveFirst", 0, 5, false, false, play(1), 4},
        StepCase{"FiveFirstRepeatChangesNoPrevious", 0, 5, false, true, play(1), 4},
        StepCase{"FiveMiddle", 2, 5, false, false, play(3), 1},
        StepCase{"FiveLastStops", 4, 5, false, false, stop, 3},
        StepCase{"FiveLastRepeatWraps", 4, 5, false, true, play(0), 3},
        StepCase{"FiveShuffleFromFirst", 0, 5, true, false, play(2), 2},
        StepCase{"FiveShuffleFromLastIgnoresRepeatOff", 4, 5, true, false, play(2), 2},
        StepCase{"FiveShuffleFromLastWithRepeat", 4, 5, true, true, play(2), 2},
        StepCase{"FiveShuffleBeforeAnyStart", -1, 5, true, false, play(2), 2},
        // Rows deleted since the last start leave current past the end.
        StepCase{"CurrentPastShrunkList", 7, 5, false, false, stop, 1}),
    [](const ::testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

// The built-in % truncates toward zero, so -6 % 5 is -1, which is no valid index; here the result
// must be 4.
TEST(FloorMod, AlwaysWithinTheCount) {
    struct {
        long a, n, r;
    } const cases[] = {{-1, 5, 4}, {-2, 5, 3}, {-6, 5, 4}, {7, 5, 2}, {0, 5, 0},
                       {-1, 1, 0}, {-9, 1, 0}, {3, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(floor_mod(c.a, c.n), c.r) << c.a << " mod " << c.n;
    }
}

// A now-playing text wins and the artist is then left out, with the title in brackets if there is
// one. Without it the title is needed: an artist alone gives an empty text.
TEST(MetadataText, ByTheFieldsPresent) {
    struct {
        const char* now_playing;
        const char* title;
        const char* artist;
        const char* text;
    } const cases[] = {
        {"Tema en vivo", "Radio Uno", "Banda", "[Radio Uno] Tema en vivo"},
        {"Tema en vivo", "Radio Uno", "", "[Radio Uno] Tema en vivo"},
        {"Tema en vivo", "", "Banda", "Tema en vivo"},
        {"Tema en vivo", "", "", "Tema en vivo"},
        {"", "Prueba de Tono", "Orquesta Local", "Orquesta Local - Prueba de Tono"},
        {"", "Prueba de Tono", "", "Prueba de Tono"},
        {"", "", "Orquesta Local", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(metadata_text(c.now_playing, c.title, c.artist), c.text)
            << "now_playing=" << c.now_playing << " title=" << c.title
            << " artist=" << c.artist;
    }
}

// The slider runs from 0 to 1000. 0.9996 becomes 999.6 and then 999, so the end of the slider is
// not shown before the media gets there.
TEST(PositionSlider, TruncatesTowardZeroAndSeeksByThousandths) {
    EXPECT_EQ(slider_value(0.0f), 0);
    EXPECT_EQ(slider_value(0.0009f), 0);
    EXPECT_EQ(slider_value(0.5f), 500);
    EXPECT_EQ(slider_value(0.9996f), 999);
    EXPECT_EQ(slider_value(1.0f), 1000);
    EXPECT_FLOAT_EQ(slider_fraction(500), 0.5f);
    EXPECT_FLOAT_EQ(slider_fraction(0), 0.0f);
    EXPECT_FLOAT_EQ(slider_fraction(1000), 1.0f);
}

// Times are in milliseconds: 3000 - 5000 would be negative and must give 0. Going forward, the
// function receives no length to stop at.
TEST(SeekKeys, FiveSecondsBackStopsAtZeroForwardHasNoBound) {
    EXPECT_EQ(seek_back_time(12000), 7000);
    EXPECT_EQ(seek_back_time(5000), 0);
    EXPECT_EQ(seek_back_time(3000), 0);
    EXPECT_EQ(seek_forward_time(0), 5000);
    EXPECT_EQ(seek_forward_time(58000), 63000);
}

// The bounds cut the last step short: 97 + 5 gives 100 and 3 - 5 gives 0.
TEST(VolumeKeys, StepsOfFiveWithinBounds) {
    EXPECT_EQ(volume_up(70), 75);
    EXPECT_EQ(volume_up(97), 100);
    EXPECT_EQ(volume_up(100), 100);
    EXPECT_EQ(volume_down(70), 65);
    EXPECT_EQ(volume_down(3), 0);
    EXPECT_EQ(volume_down(0), 0);
}

// Silencing adds a word but keeps the level, so the label still shows the 70% that was set.
TEST(VolumeLabel, SaysWhenSilenced) {
    EXPECT_EQ(orvane::player::volume_label(70, false), "Vol: 70%");
    EXPECT_EQ(orvane::player::volume_label(70, true), "Vol: 70% (silencio)");
    EXPECT_EQ(orvane::player::volume_label(0, true), "Vol: 0% (silencio)");
}

// Hours appear only when a time reaches one: 3,723,000 ms is 1:02:03, while 83,000 ms is 1:23. A
// length of 0 drops the second half, and a time of -1 reads as 0:00.
TEST(PositionText, TimeOfLength) {
    using orvane::player::position_text;
    EXPECT_EQ(position_text(83'000, 245'000), "1:23 de 4:05");
    EXPECT_EQ(position_text(0, 245'999), "0:00 de 4:05");  // whole seconds, not rounded up
    EXPECT_EQ(position_text(3'723'000, 7'200'000), "1:02:03 de 2:00:00");
    EXPECT_EQ(position_text(65'000, 0), "1:05");  // a live stream
    EXPECT_EQ(position_text(-1, 0), "0:00");
}

}  // namespace
