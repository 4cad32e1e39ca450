// The user's commands, each written once: what the menu entry and the
// button say, the menu's help text and the keyboard shortcut. The menu bar,
// its accelerator texts, the buttons and the keyboard are all made from
// this table; the window only adds a handler for each command.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::player {

// The toolkit's codes of the non-letter keys that shortcuts use (the GUI
// layer checks them against the toolkit's own constants). Letter keys
// arrive as the code of the upper-case letter.
namespace keys {
inline constexpr int SPACE = 32;
inline constexpr int LEFT = 314;
inline constexpr int UP = 315;
inline constexpr int RIGHT = 316;
inline constexpr int DOWN = 317;
inline constexpr int ESCAPE = 27;
inline constexpr int F11 = 350;
// The keyboard's media keys.
inline constexpr int MEDIA_NEXT_TRACK = 427;
inline constexpr int MEDIA_PREV_TRACK = 428;
inline constexpr int MEDIA_STOP = 429;
inline constexpr int MEDIA_PLAY_PAUSE = 430;
}  // namespace keys

enum class Command {
    open_file,
    open_dir,
    open_url,
    radios,
    public_radios,
    stop,
    check_updates,
    exit,
    associate,
    previous,
    play,
    pause,
    next,
    shuffle,
    repeat,
    play_or_pause,
    seek_forward,
    seek_back,
    volume_up,
    volume_down,
    full_screen,
    leave_full_screen,
    mute,
};

// How a shortcut treats one modifier key.
enum class Modifier {
    any,       // not looked at
    held,      // must be held
    released,  // must not be held
};

struct Shortcut {
    int key = 0;  // 0: the command has no shortcut
    Modifier ctrl = Modifier::any;
    Modifier shift = Modifier::any;
};

enum class Menu { none, file, tools, view };

struct CommandInfo {
    Command command{};
    Menu menu = Menu::none;
    // A separator stands above the entry in its menu.
    bool separator_before = false;
    std::string_view menu_label{};  // empty where the command has no menu entry
    std::string_view help{};        // attached to the menu entry
    std::string_view button_label{};  // empty where the command has no button
    // The button's label while the mode it switches is on, where it
    // changes: the label says what the next press does.
    std::string_view button_label_on{};
    Shortcut shortcut{};
    // The keyboard's media key that runs the command too, whatever
    // modifiers are held; 0 for none.
    int media_key = 0;
    // The shortcut acts only in full screen; elsewhere the key is passed on.
    bool full_screen_only = false;
};

namespace detail {
constexpr Shortcut ctrl(int key) { return {key, Modifier::held, Modifier::any}; }
}  // namespace detail

// One row per command, in the order of Command. Within a menu the entries
// stand in the order of their rows.
inline constexpr std::array COMMANDS = {
    // The "Archivo" menu.
    CommandInfo{.command = Command::open_file,
                .menu = Menu::file,
                .menu_label = "Abrir Archivo...",
                .help = "Seleccionar un archivo multimedia",
                .shortcut = detail::ctrl('O')},
    CommandInfo{.command = Command::open_dir,
                .menu = Menu::file,
                .menu_label = "Abrir Carpeta...",
                .help = "Seleccionar una carpeta",
                .shortcut = detail::ctrl('F')},
    CommandInfo{.command = Command::open_url,
                .menu = Menu::file,
                .menu_label = "Abrir URL...",
                .help = "Reproducir desde una URL",
                .shortcut = detail::ctrl('L')},
    CommandInfo{.command = Command::radios,
                .menu = Menu::file,
                .separator_before = true,
                .menu_label = "Radios de Internet",
                .help = "Gestionar emisoras de radio",
                .shortcut = {'R', Modifier::held, Modifier::released}},
    CommandInfo{.command = Command::public_radios,
                .menu = Menu::file,
                .menu_label = "Radios publicadas en Orvane Media Server",
                .help = "Explorar el directorio público de radios",
                .shortcut = {'R', Modifier::held, Modifier::held}},
    CommandInfo{.command = Command::stop,
                .menu = Menu::file,
                .separator_before = true,
                .menu_label = "Detener reproducción",
                .help = "Detener el audio/video actual",
                .button_label = "Detener",
                .shortcut = detail::ctrl('S'),
                .media_key = keys::MEDIA_STOP},
    CommandInfo{.command = Command::check_updates,
                .menu = Menu::file,
                .separator_before = true,
                .menu_label = "Buscar actualizaciones...",
                .help = "Comprobar si hay una nueva versión"},
    CommandInfo{.command = Command::exit,
                .menu = Menu::file,
                .menu_label = "Salir",
                .help = "Cerrar aplicación"},
    // The "Herramientas" menu.
    CommandInfo{.command = Command::associate,
                .menu = Menu::tools,
                .menu_label = "Asociar archivos (Windows)",
                .help = "Configurar asociación de archivos"},
    // The control bar's buttons, left to right, and their keys.
    CommandInfo{.command = Command::previous,
                .button_label = "Anterior",
                .shortcut = {'P'},
                .media_key = keys::MEDIA_PREV_TRACK},
    CommandInfo{.command = Command::play, .button_label = "Reproducir"},
    CommandInfo{.command = Command::pause, .button_label = "Pausar"},
    CommandInfo{.command = Command::next,
                .button_label = "Siguiente",
                .shortcut = {'N'},
                .media_key = keys::MEDIA_NEXT_TRACK},
    CommandInfo{.command = Command::shuffle, .button_label = "Aleatorio"},
    CommandInfo{.command = Command::repeat,
                .button_label = "Activar Repetición",
                .button_label_on = "Desactivar Repetición"},
    // Keys alone.
    CommandInfo{.command = Command::play_or_pause,
                .shortcut = detail::ctrl(keys::SPACE),
                .media_key = keys::MEDIA_PLAY_PAUSE},
    CommandInfo{.command = Command::seek_forward, .shortcut = detail::ctrl(keys::RIGHT)},
    CommandInfo{.command = Command::seek_back, .shortcut = detail::ctrl(keys::LEFT)},
    CommandInfo{.command = Command::volume_up, .shortcut = detail::ctrl(keys::UP)},
    CommandInfo{.command = Command::volume_down, .shortcut = detail::ctrl(keys::DOWN)},
    // The "Ver" menu. F11 and a double-click on the video switch full
    // screen on and off.
    CommandInfo{.command = Command::full_screen,
                .menu = Menu::view,
                .menu_label = "Pantalla completa",
                .help = "Mostrar el vídeo en toda la pantalla",
                .shortcut = {keys::F11, Modifier::any, Modifier::any}},
    CommandInfo{.command = Command::leave_full_screen,
                .shortcut = {keys::ESCAPE, Modifier::any, Modifier::any},
                .full_screen_only = true},
    CommandInfo{.command = Command::mute,
                .menu = Menu::view,
                .menu_label = "Silenciar",
                .help = "Silenciar o devolver el sonido",
                .shortcut = detail::ctrl('M')},
};

constexpr bool in_command_order() {
    for (std::size_t i = 0; i < COMMANDS.size(); ++i) {
        if (COMMANDS[i].command != static_cast<Command>(i)) return false;
    }
    return true;
}
static_assert(in_command_order(), "one row per command, in the order of Command");

constexpr const CommandInfo& command_info(Command command) {
    return COMMANDS[static_cast<std::size_t>(command)];
}

// A command's button label; `on`: while the mode it switches is on.
constexpr std::string_view button_label(Command command, bool on = false) {
    const CommandInfo& info = command_info(command);
    return on && !info.button_label_on.empty() ? info.button_label_on : info.button_label;
}

// The menus of the menu bar, left to right, with their titles (an
// ampersand marks the mnemonic letter).
inline constexpr std::array MENUS = {Menu::file, Menu::tools, Menu::view};
std::string_view menu_title(Menu menu);

// Whether a key with these modifiers is `shortcut`. A shortcut that
// leaves Ctrl alone takes its letter in either case.
bool matches(const Shortcut& shortcut, int key_code, bool ctrl, bool shift);

// The command whose shortcut or media key the key is, or nothing: the key
// is then passed on to the focused control and the menus. Shortcuts meant
// for full screen only count while `full_screen`.
std::optional<Command> command_for_key(int key_code, bool ctrl, bool shift,
                                       bool full_screen = false);

// The shortcut as a menu writes it ("Ctrl+Shift+R"); empty for none.
std::string accelerator_text(const Shortcut& shortcut);

// The text a menu entry hands to the toolkit: the label, then a tab and
// the accelerator text where the command has a shortcut.
std::string menu_text(const CommandInfo& info);

}  // namespace orvane::player
