// The command table bound to the main window: the handler of each command,
// and the menu bar, the transport buttons and the keyboard made from the
// table; the desktop's media commands.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/gui/wx_text.h"
#include "player/command_table.h"
#include "player/gui/media_choosers.h"
#include "player/gui/media_player_frame.h"
#include "player/transport_rules.h"

using orvane::gui::utf8;
using orvane::player::Command;
namespace keys = orvane::player::keys;
static_assert(keys::SPACE == WXK_SPACE);
static_assert(keys::LEFT == WXK_LEFT);
static_assert(keys::UP == WXK_UP);
static_assert(keys::RIGHT == WXK_RIGHT);
static_assert(keys::DOWN == WXK_DOWN);
static_assert(keys::ESCAPE == WXK_ESCAPE);
static_assert(keys::F11 == WXK_F11);
static_assert(keys::MEDIA_NEXT_TRACK == WXK_MEDIA_NEXT_TRACK);
static_assert(keys::MEDIA_PREV_TRACK == WXK_MEDIA_PREV_TRACK);
static_assert(keys::MEDIA_STOP == WXK_MEDIA_STOP);
static_assert(keys::MEDIA_PLAY_PAUSE == WXK_MEDIA_PLAY_PAUSE);

namespace {

// Every command of the table has exactly one handler.
template <class Handlers>
constexpr bool one_handler_each(const Handlers& handlers) {
    if (std::size(handlers) != orvane::player::COMMANDS.size()) return false;
    for (const auto& info : orvane::player::COMMANDS) {
        int found = 0;
        for (const auto& handler : handlers) found += handler.command == info.command;
        if (found != 1) return false;
    }
    return true;
}

}  // namespace

void MediaPlayerFrame::RunCommand(Command command) {
    using Run = void (*)(MediaPlayerFrame&);
    struct Handler {
        Command command;
        Run run;
    };
    // What is brought in is counted after its dialog has closed: entries
    // may have arrived while it was open, and the first row this command
    // adds is the one that plays.
    static constexpr Handler handlers[] = {
        {Command::open_file,
         [](MediaPlayerFrame& f) { f.playback().take_in_and_play(f.choosers_.files(&f)); }},
        {Command::open_dir,
         [](MediaPlayerFrame& f) {
             if (const auto folder = f.choosers_.folder(&f)) f.playback().take_in_and_play({*folder});
         }},
        {Command::open_url,
         [](MediaPlayerFrame& f) {
             if (const auto address = f.choosers_.address(&f)) f.playback().play_address(*address);
         }},
        {Command::radios, [](MediaPlayerFrame& f) { f.stations().open_personal(); }},
        {Command::public_radios, [](MediaPlayerFrame& f) { f.stations().open_public(); }},
        {Command::stop, [](MediaPlayerFrame& f) { f.playback().stop(); }},
        // The check's boxes come after the command returns, in the order
        // they were posted.
        {Command::check_updates, [](MediaPlayerFrame& f) { f.updates().start_check(false); }},
        {Command::exit, [](MediaPlayerFrame& f) { f.Close(); }},
        {Command::associate, [](MediaPlayerFrame&) { orvane::player::gui::show_association_notice(); }},
        {Command::previous, [](MediaPlayerFrame& f) { f.playback().previous(); }},
        {Command::play, [](MediaPlayerFrame& f) { f.playback().play(); }},
        {Command::pause, [](MediaPlayerFrame& f) { f.playback().pause(); }},
        {Command::next, [](MediaPlayerFrame& f) { f.playback().next(); }},
        {Command::shuffle,
         [](MediaPlayerFrame& f) { f.playback().set_shuffle(f.shuffle_btn->GetValue()); }},
        {Command::repeat, [](MediaPlayerFrame& f) { f.playback().toggle_repeat(); }},
        {Command::play_or_pause, [](MediaPlayerFrame& f) { f.playback().play_or_pause(); }},
        {Command::seek_forward, [](MediaPlayerFrame& f) { f.playback().seek_forward(); }},
        {Command::seek_back, [](MediaPlayerFrame& f) { f.playback().seek_back(); }},
        // From the level the slider shows.
        {Command::volume_up,
         [](MediaPlayerFrame& f) {
             f.playback().set_volume(orvane::player::volume_up(f.vol_slider->GetValue()));
         }},
        {Command::volume_down,
         [](MediaPlayerFrame& f) {
             f.playback().set_volume(orvane::player::volume_down(f.vol_slider->GetValue()));
         }},
        {Command::full_screen, [](MediaPlayerFrame& f) { f.full_screen_->toggle(); }},
        {Command::leave_full_screen, [](MediaPlayerFrame& f) { f.full_screen_->leave(); }},
        {Command::mute, [](MediaPlayerFrame& f) { f.playback().toggle_mute(); }},
    };
    static_assert(one_handler_each(handlers), "every command needs one handler");
    for (const Handler& handler : handlers) {
        if (handler.command == command) {
            handler.run(*this);
            return;
        }
    }
}

void MediaPlayerFrame::OnMediaCommand(const orvane::player::MediaCommand& command) {
    if (command.kind == orvane::player::MediaCommand::Kind::raise) {
        if (IsIconized()) Iconize(false);
        Raise();
    }
    playback().media_command(command);
}

void MediaPlayerFrame::CreateMenuBar() {
    namespace table = orvane::player;
    auto* bar = new wxMenuBar;
    for (const table::Menu which : table::MENUS) {
        auto* menu = new wxMenu;
        // Entries are bound in the order they are appended.
        for (const table::CommandInfo& info : table::COMMANDS) {
            if (info.menu != which) continue;
            if (info.separator_before) menu->AppendSeparator();
            // Exit is the toolkit's standard entry; every other one gets a
            // fresh identifier.
            const int id = info.command == Command::exit ? wxID_EXIT : wxID_ANY;
            wxMenuItem* item =
                menu->Append(id, utf8(table::menu_text(info)), utf8(info.help));
            Bind(wxEVT_MENU, [this, command = info.command](wxCommandEvent&) { RunCommand(command); },
                 item->GetId());
#ifdef __WXGTK__
            // GTK lends the standard Exit entry its stock Ctrl+Q; Exit has
            // no shortcut here, so Ctrl+Q must not close the window.
            if (id == wxID_EXIT) {
                gtk_widget_remove_accelerator(item->GetMenuItem(), menu->m_accel, GDK_KEY_q,
                                              GDK_CONTROL_MASK);
            }
#endif
        }
        bar->Append(menu, utf8(table::menu_title(which)));
    }
    SetMenuBar(bar);
}

wxButton* MediaPlayerFrame::CommandButton(wxWindow* parent, Command command, int width) {
    auto* button = new wxButton(parent, wxID_ANY, utf8(orvane::player::button_label(command)), wxDefaultPosition,
                                parent->FromDIP(wxSize(width, 30)));
    Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); }, button->GetId());
    button_widths.emplace_back(button, width);
    return button;
}

wxToggleButton* MediaPlayerFrame::CommandToggle(wxWindow* parent, Command command, int width) {
    auto* button = new wxToggleButton(parent, wxID_ANY, utf8(orvane::player::button_label(command)), wxDefaultPosition,
                                      parent->FromDIP(wxSize(width, 30)));
    Bind(wxEVT_TOGGLEBUTTON, [this, command](wxCommandEvent&) { RunCommand(command); },
         button->GetId());
    button_widths.emplace_back(button, width);
    return button;
}

void MediaPlayerFrame::OnKeyDown(wxKeyEvent& event) {
    // A shortcut that matches is not skipped, even when its command does
    // nothing, so neither the focused control nor a menu accelerator runs
    // it a second time.
    if (const auto command = orvane::player::command_for_key(
            event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), IsFullScreen())) {
        RunCommand(*command);
    } else {
        event.Skip();
    }
}
