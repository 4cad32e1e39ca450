/*
 * Checks key_action, which turns a key code and the Ctrl and Shift states into a KeyAction, one
 * press at a time. KeyCase rows feed a single parameterized body through two instantiations: Rows
 * holds presses that must act, PassedOn holds presses that must come back as pass_on. The cases
 * share no state, so each can run alone and in any order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "player/key_table.h"

namespace {

using orvane::player::key_action;
using orvane::player::KeyAction;
namespace keys = orvane::player::keys;

struct KeyCase {
    // Becomes the last part of the test's name, as in Rows/KeyTable.FirstMatchingRowActs/CtrlL, so
    // it must be unique within its instantiation and hold no spaces or punctuation.
    const char* name;
    int code;
    bool ctrl;
    bool shift;
    KeyAction action;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace.
// Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, FirstMatchingRowActs) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(key_action(c.code, c.ctrl, c.shift), c.action);
}

constexpr int ENTER = 13;
constexpr int TAB = 9;

// Shift matters for R, where it turns radios into public_radios, but Ctrl+L and Ctrl+O give the
// same action with or without it. N and P are the only keys here that act without Ctrl, and they
// are tried with lower-case codes too.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    ::testing::Values(
        KeyCase{"CtrlL", 'L', true, false, KeyAction::open_url},
        KeyCase{"CtrlShiftLIgnoresShift", 'L', true, true, KeyAction::open_url},
        KeyCase{"CtrlR", 'R', true, false, KeyAction::radios},
        KeyCase{"CtrlShiftR", 'R', true, true, KeyAction::public_radios},
        KeyCase{"CtrlO", 'O', true, false, KeyAction::open_file},
        KeyCase{"CtrlShiftOIgnoresShift", 'O', true, true, KeyAction::open_file},
        KeyCase{"CtrlF", 'F', true, false, KeyAction::open_dir},
        KeyCase{"CtrlS", 'S', true, false, KeyAction::stop},
        KeyCase{"CtrlSpace", keys::SPACE, true, false, KeyAction::play_or_pause},
        KeyCase{"CtrlRight", keys::RIGHT, true, false, KeyAction::seek_forward},
        KeyCase{"CtrlLeft", keys::LEFT, true, false, KeyAction::seek_back},
        KeyCase{"CtrlUp", keys::UP, true, false, KeyAction::volume_up},
        KeyCase{"CtrlShiftDown", keys::DOWN, true, true, KeyAction::volume_down},
        KeyCase{"N", 'N', false, false, KeyAction::next},
        KeyCase{"LowerN", 'n', false, false, KeyAction::next},
        KeyCase{"ShiftN", 'N', false, true, KeyAction::next},
        KeyCase{"CtrlN", 'N', true, false, KeyAction::next},
        KeyCase{"P", 'P', false, false, KeyAction::previous},
        KeyCase{"LowerP", 'p', false, false, KeyAction::previous},
        KeyCase{"CtrlP", 'P', true, false, KeyAction::previous},
        KeyCase{"CtrlShiftP", 'P', true, true, KeyAction::previous}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// Everything outside the rows goes on to the focused control and the menus.
INSTANTIATE_TEST_SUITE_P(
    PassedOn, KeyTable,
    ::testing::Values(
        KeyCase{"PlainO", 'O', false, false, KeyAction::pass_on},
        KeyCase{"ShiftRWithoutCtrl", 'R', false, true, KeyAction::pass_on},
        KeyCase{"CtrlOtherLetter", 'A', true, false, KeyAction::pass_on},
        KeyCase{"PlainSpace", keys::SPACE, false, false, KeyAction::pass_on},
        KeyCase{"PlainRight", keys::RIGHT, false, false, KeyAction::pass_on},
        KeyCase{"ShiftUp", keys::UP, false, true, KeyAction::pass_on},
        KeyCase{"Enter", ENTER, false, false, KeyAction::pass_on},
        KeyCase{"CtrlEnter", ENTER, true, false, KeyAction::pass_on},
        KeyCase{"Tab", TAB, false, false, KeyAction::pass_on}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

}  // namespace
