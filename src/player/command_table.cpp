/*
 * Turns key presses into commands, and table rows into the text a menu shows. command_for_key
 * walks COMMANDS and asks matches about each row's shortcut, which needs the key and both
 * modifiers to fit. menu_text builds on accelerator_text, which in turn builds on key_name.
 * Nothing here keeps state.
 */
#include "player/command_table.h"

namespace orvane::player {

namespace {

bool modifier_fits(Modifier wanted, bool held) {
    switch (wanted) {
        case Modifier::any: return true;
        case Modifier::held: return held;
        case Modifier::released: return !held;
    }
    return false;
}

bool is_letter(int code) { return code >= 'A' && code <= 'Z'; }

std::string key_name(int key) {
    switch (key) {
        case keys::SPACE: return "Space";
        case keys::LEFT: return "Left";
        case keys::UP: return "Up";
        case keys::RIGHT: return "Right";
        case keys::DOWN: return "Down";
        case keys::ESCAPE: return "Esc";
        case keys::F11: return "F11";
        // Meant for letters, whose code is their character. A new non-letter shortcut key needs
        // its own case, since the cast would cut a code such as 350 to one byte.
        default: return std::string(1, static_cast<char>(key));
    }
}

}  // namespace

std::string_view menu_title(Menu menu) {
    switch (menu) {
        case Menu::file: return "&Archivo";
        case Menu::tools: return "&Herramientas";
        case Menu::view: return "&Ver";
        case Menu::none: break;
    }
    return {};
}

bool matches(const Shortcut& shortcut, int key_code, bool ctrl, bool shift) {
    if (shortcut.key == 0) return false;
    bool same_key = key_code == shortcut.key;
    // A shortcut of a plain letter is a character the user types, either
    // case; with Ctrl the toolkit always reports the upper-case code.
    if (!same_key && shortcut.ctrl == Modifier::any && is_letter(shortcut.key)) {
        // 'N' is 78, so 78 - 65 + 97 gives 110, the code of 'n'.
        same_key = key_code == shortcut.key - 'A' + 'a';
    }
    return same_key && modifier_fits(shortcut.ctrl, ctrl) && modifier_fits(shortcut.shift, shift);
}

std::optional<Command> command_for_key(int key_code, bool ctrl, bool shift, bool full_screen) {
    for (const CommandInfo& info : COMMANDS) {
        if (info.full_screen_only && !full_screen) continue;
        if (matches(info.shortcut, key_code, ctrl, shift)) return info.command;
    }
    // Runs after the shortcuts, so a shortcut wins over a media key with the same code.
    for (const CommandInfo& info : COMMANDS) {
        if (info.media_key != 0 && info.media_key == key_code) return info.command;
    }
    return std::nullopt;
}

std::string accelerator_text(const Shortcut& shortcut) {
    if (shortcut.key == 0) return {};
    std::string text;
    if (shortcut.ctrl == Modifier::held) text += "Ctrl+";
    if (shortcut.shift == Modifier::held) text += "Shift+";
    return text + key_name(shortcut.key);
}

std::string menu_text(const CommandInfo& info) {
    std::string text(info.menu_label);
    if (info.shortcut.key != 0) text += "\t" + accelerator_text(info.shortcut);
    return text;
}

}  // namespace orvane::player
