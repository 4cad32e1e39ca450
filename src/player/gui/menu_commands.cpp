// The menu bar, the commands that bring media in, and the window-wide
// keyboard shortcuts.
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/textdlg.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/gui/stock_labels.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/key_table.h"
#include "player/transport_rules.h"

namespace keys = orvane::player::keys;
// OnKeyDown hands wx's raw key codes to key_action untranslated, so the table's constants must
// equal the toolkit's. A mismatch stops the build here instead of leaving a shortcut dead.
static_assert(keys::SPACE == WXK_SPACE);
static_assert(keys::LEFT == WXK_LEFT);
static_assert(keys::UP == WXK_UP);
static_assert(keys::RIGHT == WXK_RIGHT);
static_assert(keys::DOWN == WXK_DOWN);

namespace {

// Pairs of shown text and patterns, split by bars; the dialog starts on the first pair. A new
// extension goes in twice, in the text and in the patterns after it.
const char* const MEDIA_WILDCARD =
    "Media files (*.mp4;*.mkv;*.avi;*.mp3;*.wav)|*.mp4;*.mkv;*.avi;*.mp3;*.wav|"
    "All files (*.*)|*.*";

}  // namespace

void MediaPlayerFrame::CreateMenuBar() {
    using Op = void (MediaPlayerFrame::*)();
    // Entries are bound in the order they are appended.
    const auto add = [this](wxMenu* menu, const char* label, const char* help, Op op,
                            int id = wxID_ANY) {
        // The labels carry accented letters as UTF-8, hence the explicit conversion.
        wxMenuItem* item = menu->Append(id, wxString::FromUTF8(label), wxString::FromUTF8(help));
        // Bound to the id the item ended up with, not to the `id` argument: that is usually
        // wxID_ANY, which would make each handler answer every menu command.
        Bind(wxEVT_MENU, [this, op](wxCommandEvent&) { (this->*op)(); }, item->GetId());
        return item;
    };

    // The text after the tab is shown beside the entry and also registered as its accelerator.
    // OnKeyDown reaches the same handlers through key_action without reading these labels, so a
    // shortcut changed here must be changed there too.
    auto* file_menu = new wxMenu;
    add(file_menu, "Abrir Archivo...\tCtrl+O", "Seleccionar un archivo multimedia",
        &MediaPlayerFrame::OnOpenFile);
    add(file_menu, "Abrir Carpeta...\tCtrl+F", "Seleccionar una carpeta",
        &MediaPlayerFrame::OnOpenDir);
    add(file_menu, "Abrir URL...\tCtrl+L", "Reproducir desde una URL",
        &MediaPlayerFrame::OnOpenURL);
    file_menu->AppendSeparator();
    add(file_menu, "Radios de Internet\tCtrl+R", "Gestionar emisoras de radio",
        &MediaPlayerFrame::OnRadioDialog);
    add(file_menu, "Radios publicadas en Orvane Media Server\tCtrl+Shift+R",
        "Explorar el directorio público de radios", &MediaPlayerFrame::OnPublicRadioDialog);
    file_menu->AppendSeparator();
    add(file_menu, "Detener reproducción\tCtrl+S", "Detener el audio/video actual",
        &MediaPlayerFrame::OnStop);
    file_menu->AppendSeparator();
    add(file_menu, "Buscar actualizaciones...", "Comprobar si hay una nueva versión",
        &MediaPlayerFrame::OnUpdateManual);
    // Kept in a variable only for the GTK block below; other builds never read it.
    [[maybe_unused]] wxMenuItem* exit_item =
        add(file_menu, "Salir", "Cerrar aplicación", &MediaPlayerFrame::OnExit, wxID_EXIT);
#ifdef __WXGTK__
    // GTK lends the standard Exit entry its stock Ctrl+Q; Exit has no
    // shortcut here, so Ctrl+Q must not close the window.
    gtk_widget_remove_accelerator(exit_item->GetMenuItem(), file_menu->m_accel, GDK_KEY_q,
                                  GDK_CONTROL_MASK);
#endif

    auto* tools_menu = new wxMenu;
    add(tools_menu, "Asociar archivos (Windows)", "Configurar asociación de archivos",
        &MediaPlayerFrame::OnAssociate);

    auto* bar = new wxMenuBar;
    bar->Append(file_menu, "&Archivo");
    bar->Append(tools_menu, "&Herramientas");
    // The frame owns the bar from here on, and the bar its menus, so nothing here deletes them.
    SetMenuBar(bar);
}

void MediaPlayerFrame::OnOpenFile() {
    wxFileDialog dialog(this, "Abrir archivo", wxEmptyString, wxEmptyString, MEDIA_WILDCARD,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    // Cancelling leaves the playlist and what is playing untouched.
    if (dialog.ShowModal() != wxID_OK) return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    // Counted after the dialog has closed: entries may have arrived while it
    // was open, and start must name the first entry this command adds.
    const long start = playlist->count();
    std::vector<std::string> chosen;
    for (const wxString& path : paths) chosen.push_back(path.utf8_string());
    take_in(chosen, false);
    play_index(start);
}

void MediaPlayerFrame::OnOpenDir() {
    wxDirDialog dialog(this, "Seleccionar carpeta", wxEmptyString,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    const long start = playlist->count();
    add_to_playlist(dialog.GetPath().utf8_string());
    // A folder may add nothing, and then `start` names no entry. With 4 entries before, a folder
    // adding 3 makes the count 7 and index 4 plays; one adding none leaves it at 4 and playback
    // goes on as it was.
    if (playlist->count() > start) play_index(start);
}

void MediaPlayerFrame::OnOpenURL() {
    wxTextEntryDialog dialog(this, "Introduce la URL del stream:", "Abrir URL", wxEmptyString);
    // Has to come before ShowModal, which returns only once the dialog is closed.
    orvane::gui::use_spanish_stock_labels(dialog);
    if (dialog.ShowModal() != wxID_OK) return;
    // Passed on exactly as typed, which may be an empty text.
    PlayManualURL(dialog.GetValue().utf8_string());
}

// Close sends the frame a close event, the same way out as the title bar's button.
void MediaPlayerFrame::OnExit() { Close(); }

// Changes no association itself, it only shows a message. The menu entry exists on every platform,
// so builds for other systems need an answer too.
void MediaPlayerFrame::OnAssociate() {
#ifdef _WIN32
    orvane::gui::message_box(wxString::FromUTF8(
                     "Para asociar archivos y el menú contextual, ejecute el instalador de "
                     "Orvane Media Player o use 'Abrir con...' en Windows y seleccione este "
                     "ejecutable."),
                 "Instrucciones");
#else
    orvane::gui::message_box(wxString::FromUTF8("Esta función solo está disponible en Windows."),
                             wxString::FromUTF8("Información"));
#endif
}

// Bound to wxEVT_CHAR_HOOK, so it sees a key before the focused control does. key_action alone
// decides what the key means; the switch only carries it out.
void MediaPlayerFrame::OnKeyDown(wxKeyEvent& event) {
    using orvane::player::KeyAction;
    namespace rules = orvane::player;
    // A shortcut that matches is not skipped, even when its action does
    // nothing, so neither the focused control nor a menu accelerator runs
    // it a second time.
    switch (rules::key_action(event.GetKeyCode(), event.ControlDown(), event.ShiftDown())) {
        // Without Skip, ordinary keys would never reach the playlist or the other controls.
        case KeyAction::pass_on: event.Skip(); break;
        case KeyAction::open_url: OnOpenURL(); break;
        case KeyAction::public_radios: OnPublicRadioDialog(); break;
        case KeyAction::radios: OnRadioDialog(); break;
        case KeyAction::open_file: OnOpenFile(); break;
        case KeyAction::open_dir: OnOpenDir(); break;
        case KeyAction::stop: OnStop(); break;
        case KeyAction::play_or_pause:
            // Asks the engine at each press instead of keeping a flag, so the key stays right when
            // playback was started or paused some other way.
            if (player->is_playing()) {
                OnPause();
            } else {
                OnPlay();
            }
            break;
        case KeyAction::seek_forward:
            // With no known length there is nothing to seek within: the position stays, though the
            // key is still used up.
            if (player->length() > 0) player->set_time(rules::seek_forward_time(player->time()));
            break;
        case KeyAction::seek_back:
            if (player->length() > 0) player->set_time(rules::seek_back_time(player->time()));
            break;
        case KeyAction::volume_up:
            // SetValue moves the thumb without sending a slider event, so OnSetVolume has to be
            // called by hand. The slider's own value is the starting point for each step.
            vol_slider->SetValue(rules::volume_up(vol_slider->GetValue()));
            OnSetVolume();
            break;
        case KeyAction::volume_down:
            vol_slider->SetValue(rules::volume_down(vol_slider->GetValue()));
            OnSetVolume();
            break;
        case KeyAction::next: OnNext(); break;
        case KeyAction::previous: OnPrev(); break;
    }
}
