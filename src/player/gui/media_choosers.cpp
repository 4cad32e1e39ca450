// The menu commands that bring media in, Exit and the file association
// notice.
#include <exception>
#include <string>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/media_types.h"

namespace {

std::string starting_folder(const std::string& last_chosen) {
    if (!last_chosen.empty()) return last_chosen;
    try {
        return orvane::platform::home_dir();
    } catch (const std::exception&) {
        return {};  // the toolkit's own choice
    }
}

}  // namespace

void MediaPlayerFrame::OnOpenFile() {
    wxFileDialog dialog(this, "Abrir archivo", orvane::gui::utf8(starting_folder(chooser_folder)),
                        wxEmptyString, orvane::gui::utf8(orvane::media_file_wildcard()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK) return;
    chooser_folder = orvane::gui::to_utf8(dialog.GetDirectory());
    wxArrayString paths;
    dialog.GetPaths(paths);
    // Counted after the dialog has closed: entries may have arrived while it
    // was open, and start must name the first entry this command adds.
    const long start = playlist->count();
    std::vector<std::string> chosen;
    for (const wxString& path : paths) chosen.push_back(orvane::gui::to_utf8(path));
    take_in(chosen, false);
    play_index(start);
}

void MediaPlayerFrame::OnOpenDir() {
    wxDirDialog dialog(this, "Seleccionar carpeta", orvane::gui::utf8(starting_folder(chooser_folder)),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (orvane::gui::show_folder_dialog(dialog) != wxID_OK) return;
    chooser_folder = orvane::gui::to_utf8(dialog.GetPath());
    const long start = playlist->count();
    add_to_playlist(orvane::gui::to_utf8(dialog.GetPath()));
    if (playlist->count() > start) play_index(start);
}

void MediaPlayerFrame::OnOpenURL() {
    wxTextEntryDialog dialog(this, "Introduce la URL del stream:", "Abrir URL", wxEmptyString);
    orvane::gui::use_spanish_stock_labels(dialog);
    if (dialog.ShowModal() != wxID_OK) return;
    PlayManualURL(orvane::gui::to_utf8(dialog.GetValue()));
}

void MediaPlayerFrame::OnExit() { Close(); }

void MediaPlayerFrame::OnAssociate() {
#ifdef _WIN32
    orvane::gui::message_box(orvane::gui::utf8(
                     "Para asociar archivos y el menú contextual, ejecute el instalador de "
                     "Orvane Media Player o use 'Abrir con...' en Windows y seleccione este "
                     "ejecutable."),
                 "Instrucciones");
#else
    orvane::gui::message_box(orvane::gui::utf8("Esta función solo está disponible en Windows."),
                             orvane::gui::utf8("Información"));
#endif
}
