// The command table: which key runs which command, and the properties the
// menus, buttons and keyboard rely on when they are made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "player/command_table.h"

namespace {

using orvane::player::Command;
using orvane::player::command_for_key;
using orvane::player::CommandInfo;
using orvane::player::COMMANDS;
using orvane::player::Menu;
using orvane::player::Modifier;
namespace keys = orvane::player::keys;

struct KeyCase {
    const char* name;
    int code;
    bool ctrl;
    bool shift;
    std::optional<Command> command;  // nothing: passed on
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyResolution : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyResolution, KeyRunsItsCommand) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(command_for_key(c.code, c.ctrl, c.shift), c.command);
}

constexpr int ENTER = 13;
constexpr int TAB = 9;

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, KeyResolution,
    ::testing::Values(
        KeyCase{"CtrlL", 'L', true, false, Command::open_url},
        KeyCase{"CtrlShiftLIgnoresShift", 'L', true, true, Command::open_url},
        KeyCase{"CtrlR", 'R', true, false, Command::radios},
        KeyCase{"CtrlShiftR", 'R', true, true, Command::public_radios},
        KeyCase{"CtrlO", 'O', true, false, Command::open_file},
        KeyCase{"CtrlShiftOIgnoresShift", 'O', true, true, Command::open_file},
        KeyCase{"CtrlF", 'F', true, false, Command::open_dir},
        KeyCase{"CtrlS", 'S', true, false, Command::stop},
        KeyCase{"CtrlSpace", keys::SPACE, true, false, Command::play_or_pause},
        KeyCase{"CtrlRight", keys::RIGHT, true, false, Command::seek_forward},
        KeyCase{"CtrlLeft", keys::LEFT, true, false, Command::seek_back},
        KeyCase{"CtrlUp", keys::UP, true, false, Command::volume_up},
        KeyCase{"CtrlShiftDown", keys::DOWN, true, true, Command::volume_down},
        KeyCase{"N", 'N', false, false, Command::next},
        KeyCase{"LowerN", 'n', false, false, Command::next},
        KeyCase{"ShiftN", 'N', false, true, Command::next},
        KeyCase{"CtrlN", 'N', true, false, Command::next},
        KeyCase{"P", 'P', false, false, Command::previous},
        KeyCase{"LowerP", 'p', false, false, Command::previous},
        KeyCase{"CtrlP", 'P', true, false, Command::previous},
        KeyCase{"CtrlShiftP", 'P', true, true, Command::previous},
        KeyCase{"CtrlM", 'M', true, false, Command::mute},
        KeyCase{"F11", keys::F11, false, false, Command::full_screen},
        KeyCase{"CtrlF11", keys::F11, true, false, Command::full_screen},
        // The keyboard's media keys, with or without modifiers.
        KeyCase{"MediaPlayPause", keys::MEDIA_PLAY_PAUSE, false, false, Command::play_or_pause},
        KeyCase{"CtrlMediaPlayPause", keys::MEDIA_PLAY_PAUSE, true, false, Command::play_or_pause},
        KeyCase{"MediaStop", keys::MEDIA_STOP, false, false, Command::stop},
        KeyCase{"MediaNext", keys::MEDIA_NEXT_TRACK, false, true, Command::next},
        KeyCase{"MediaPrevious", keys::MEDIA_PREV_TRACK, false, false, Command::previous}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// Everything outside the shortcuts goes on to the focused control and the
// menus: plain keys a list or slider uses, Ctrl with other letters, and the
// lower-case code of a letter that needs Ctrl.
INSTANTIATE_TEST_SUITE_P(
    PassedOn, KeyResolution,
    ::testing::Values(
        KeyCase{"PlainO", 'O', false, false, std::nullopt},
        KeyCase{"ShiftRWithoutCtrl", 'R', false, true, std::nullopt},
        KeyCase{"CtrlOtherLetter", 'A', true, false, std::nullopt},
        KeyCase{"CtrlQ", 'Q', true, false, std::nullopt},
        KeyCase{"CtrlLowerL", 'l', true, false, std::nullopt},
        KeyCase{"PlainSpace", keys::SPACE, false, false, std::nullopt},
        KeyCase{"PlainRight", keys::RIGHT, false, false, std::nullopt},
        KeyCase{"ShiftUp", keys::UP, false, true, std::nullopt},
        KeyCase{"Enter", ENTER, false, false, std::nullopt},
        KeyCase{"CtrlEnter", ENTER, true, false, std::nullopt},
        KeyCase{"Tab", TAB, false, false, std::nullopt},
        KeyCase{"PlainM", 'M', false, false, std::nullopt},
        // Esc belongs to dialogs and lists unless the window is in full screen.
        KeyCase{"EscapeOutsideFullScreen", keys::ESCAPE, false, false, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(CommandTable, EscapeLeavesFullScreenOnlyThere) {
    EXPECT_EQ(command_for_key(keys::ESCAPE, false, false, true), Command::leave_full_screen);
    EXPECT_EQ(command_for_key(keys::ESCAPE, false, false, false), std::nullopt);
    // The other shortcuts are the same in full screen.
    EXPECT_EQ(command_for_key(keys::SPACE, true, false, true), Command::play_or_pause);
}

// The key codes a shortcut can be typed as, with each state of the two
// modifiers.
struct Typed {
    int code;
    bool ctrl;
    bool shift;
};
std::vector<Typed> ways_to_type(int key) {
    std::vector<Typed> typed;
    for (const int code : {key, key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key}) {
        for (const bool ctrl : {false, true}) {
            for (const bool shift : {false, true}) typed.push_back({code, ctrl, shift});
        }
    }
    return typed;
}

// No key runs two commands: whatever row the loop met first, the key would
// mean one of them only.
TEST(CommandTable, NoKeyIsTheShortcutOfTwoCommands) {
    for (const CommandInfo& info : COMMANDS) {
        if (info.shortcut.key == 0) continue;
        for (const Typed& t : ways_to_type(info.shortcut.key)) {
            int matched = 0;
            for (const CommandInfo& other : COMMANDS) {
                matched += orvane::player::matches(other.shortcut, t.code, t.ctrl, t.shift);
            }
            EXPECT_LE(matched, 1) << "key " << t.code << " ctrl " << t.ctrl << " shift " << t.shift;
        }
    }
}

// Every shortcut can be typed, and typing it runs its own command.
TEST(CommandTable, EveryShortcutResolvesToItsCommand) {
    for (const CommandInfo& info : COMMANDS) {
        if (info.shortcut.key == 0) continue;
        const bool ctrl = info.shortcut.ctrl == Modifier::held;
        const bool shift = info.shortcut.shift == Modifier::held;
        EXPECT_EQ(command_for_key(info.shortcut.key, ctrl, shift, info.full_screen_only), info.command)
            << orvane::player::accelerator_text(info.shortcut);
    }
}

// The text a menu shows beside an entry names exactly the keys of its
// shortcut, in the toolkit's notation; entries without one show none.
TEST(CommandTable, MenuTextWritesTheShortcut) {
    struct Case {
        Command command;
        const char* text;
    };
    for (const Case& c : {Case{Command::open_file, "Abrir Archivo...\tCtrl+O"},
                          Case{Command::radios, "Radios de Internet\tCtrl+R"},
                          Case{Command::public_radios,
                               "Radios publicadas en Orvane Media Server\tCtrl+Shift+R"},
                          Case{Command::check_updates, "Buscar actualizaciones..."},
                          Case{Command::full_screen, "Pantalla completa\tF11"},
                          Case{Command::mute, "Silenciar\tCtrl+M"},
                          Case{Command::exit, "Salir"}}) {
        EXPECT_EQ(orvane::player::menu_text(orvane::player::command_info(c.command)), c.text);
    }
    EXPECT_EQ(orvane::player::accelerator_text({keys::SPACE, Modifier::held, Modifier::any}),
              "Ctrl+Space");
    EXPECT_EQ(orvane::player::accelerator_text({keys::LEFT, Modifier::held, Modifier::any}),
              "Ctrl+Left");
    EXPECT_EQ(orvane::player::accelerator_text({}), "");
}

// A menu's accelerator claims its keys in the whole window: a letter
// without Ctrl in a menu would take that letter from whatever field the user
// types in (a function key types nothing).
TEST(CommandTable, MenuShortcutsAreOnesAMenuCanWrite) {
    for (const CommandInfo& info : COMMANDS) {
        if (info.menu == Menu::none || info.shortcut.key == 0) continue;
        if (info.shortcut.key == keys::F11) continue;
        EXPECT_EQ(info.shortcut.ctrl, Modifier::held) << info.menu_label;
    }
}

// Each row says something the user sees: an entry of a menu of the bar, a
// button, or at least a shortcut; no two entries and no two buttons read
// the same.
TEST(CommandTable, EveryCommandIsReachableAndLabelledOnce) {
    std::set<std::string_view> entries, buttons;
    for (const CommandInfo& info : COMMANDS) {
        const bool in_menu = info.menu != Menu::none;
        EXPECT_EQ(in_menu, !info.menu_label.empty()) << info.menu_label;
        EXPECT_TRUE(in_menu || !info.button_label.empty() || info.shortcut.key != 0)
            << static_cast<int>(info.command);
        if (in_menu) {
            EXPECT_FALSE(info.help.empty()) << info.menu_label;
            EXPECT_NE(std::find(orvane::player::MENUS.begin(), orvane::player::MENUS.end(), info.menu),
                      orvane::player::MENUS.end())
                << info.menu_label << ": its menu is not on the bar";
            EXPECT_FALSE(orvane::player::menu_title(info.menu).empty());
            EXPECT_TRUE(entries.insert(info.menu_label).second) << info.menu_label;
        }
        if (!info.button_label.empty()) {
            EXPECT_TRUE(buttons.insert(info.button_label).second) << info.button_label;
        }
    }
}

}  // namespace
