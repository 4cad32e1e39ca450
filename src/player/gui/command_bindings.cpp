// The command table bound to the main window: the handler of each command,
// and the menu bar, the transport buttons and the keyboard made from the
// table.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/gui/wx_text.h"
#include "player/command_table.h"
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
    namespace rules = orvane::player;
    using Run = void (*)(MediaPlayerFrame&);
    struct Handler {
        Command command;
        Run run;
    };
    static constexpr Handler handlers[] = {
        {Command::open_file, [](MediaPlayerFrame& f) { f.OnOpenFile(); }},
        {Command::open_dir, [](MediaPlayerFrame& f) { f.OnOpenDir(); }},
        {Command::open_url, [](MediaPlayerFrame& f) { f.OnOpenURL(); }},
        {Command::radios, [](MediaPlayerFrame& f) { f.OnRadioDialog(); }},
        {Command::public_radios, [](MediaPlayerFrame& f) { f.OnPublicRadioDialog(); }},
        {Command::stop, [](MediaPlayerFrame& f) { f.OnStop(); }},
        {Command::check_updates, [](MediaPlayerFrame& f) { f.OnUpdateManual(); }},
        {Command::exit, [](MediaPlayerFrame& f) { f.OnExit(); }},
        {Command::associate, [](MediaPlayerFrame& f) { f.OnAssociate(); }},
        {Command::previous, [](MediaPlayerFrame& f) { f.OnPrev(); }},
        {Command::play, [](MediaPlayerFrame& f) { f.OnPlay(); }},
        {Command::pause, [](MediaPlayerFrame& f) { f.OnPause(); }},
        {Command::next, [](MediaPlayerFrame& f) { f.OnNext(); }},
        {Command::shuffle, [](MediaPlayerFrame& f) { f.OnShuffle(); }},
        {Command::repeat, [](MediaPlayerFrame& f) { f.OnRepeat(); }},
        {Command::play_or_pause, [](MediaPlayerFrame& f) { f.OnPlayPause(); }},
        {Command::seek_forward, [](MediaPlayerFrame& f) { f.OnSeekForward(); }},
        {Command::seek_back, [](MediaPlayerFrame& f) { f.OnSeekBack(); }},
        // The slider is set first and then applied, as a program's move of
        // a slider sends no event.
        {Command::volume_up,
         [](MediaPlayerFrame& f) {
             f.vol_slider->SetValue(rules::volume_up(f.vol_slider->GetValue()));
             f.OnSetVolume();
         }},
        {Command::volume_down,
         [](MediaPlayerFrame& f) {
             f.vol_slider->SetValue(rules::volume_down(f.vol_slider->GetValue()));
             f.OnSetVolume();
         }},
        {Command::full_screen, [](MediaPlayerFrame& f) { f.OnFullScreen(); }},
        {Command::leave_full_screen, [](MediaPlayerFrame& f) { f.OnLeaveFullScreen(); }},
        {Command::mute, [](MediaPlayerFrame& f) { f.OnMute(); }},
    };
    static_assert(one_handler_each(handlers), "every command needs one handler");
    for (const Handler& handler : handlers) {
        if (handler.command == command) {
            handler.run(*this);
            return;
        }
    }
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
    auto* button = new wxButton(parent, wxID_ANY, ButtonLabel(command), wxDefaultPosition,
                                parent->FromDIP(wxSize(width, 30)));
    Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); }, button->GetId());
    return button;
}

wxToggleButton* MediaPlayerFrame::CommandToggle(wxWindow* parent, Command command, int width) {
    auto* button = new wxToggleButton(parent, wxID_ANY, ButtonLabel(command), wxDefaultPosition,
                                      parent->FromDIP(wxSize(width, 30)));
    Bind(wxEVT_TOGGLEBUTTON, [this, command](wxCommandEvent&) { RunCommand(command); },
         button->GetId());
    return button;
}

wxString MediaPlayerFrame::ButtonLabel(Command command, bool on) {
    const auto& info = orvane::player::command_info(command);
    return utf8(on && !info.button_label_on.empty() ? info.button_label_on : info.button_label);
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
