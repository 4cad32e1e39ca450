/*
 * Asks the user for media through modal dialogs and returns the answers as UTF-8 text. Cancelling
 * gives an empty list or nullopt and leaves the remembered folder alone. The file and folder
 * dialogs share last_folder_, so each opens where the last accepted one of either kind ended.
 */
#include "player/gui/media_choosers.h"

#include <exception>
#include <string>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "platform/platform.h"
#include "player/media_types.h"

namespace {

// The last chosen folder wins, then the home folder. A failure to find the home folder is absorbed
// here, so that the dialog still opens.
std::string starting_folder(const std::string& last_chosen) {
    if (!last_chosen.empty()) return last_chosen;
    try {
        return orvane::platform::home_dir();
    } catch (const std::exception&) {
        return {};  // the toolkit's own choice
    }
}

}  // namespace

namespace orvane::player::gui {

std::vector<std::string> MediaChoosers::files(wxWindow* parent) {
    wxFileDialog dialog(parent, "Abrir archivo", orvane::gui::utf8(starting_folder(last_folder_)),
                        wxEmptyString, orvane::gui::utf8(orvane::media_file_wildcard()),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK) return {};
    // Remembers the folder the files are in, not the files: after picking /music/a.mp3 the next
    // dialog starts in /music.
    last_folder_ = orvane::gui::to_utf8(dialog.GetDirectory());
    wxArrayString paths;
    dialog.GetPaths(paths);
    std::vector<std::string> chosen;
    for (const wxString& path : paths) chosen.push_back(orvane::gui::to_utf8(path));
    return chosen;
}

std::optional<std::string> MediaChoosers::folder(wxWindow* parent) {
    wxDirDialog dialog(parent, "Seleccionar carpeta",
                       orvane::gui::utf8(starting_folder(last_folder_)),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (orvane::gui::show_folder_dialog(dialog) != wxID_OK) return std::nullopt;
    // The chosen folder itself is remembered, not its parent, so the next dialog opens inside it.
    last_folder_ = orvane::gui::to_utf8(dialog.GetPath());
    return last_folder_;
}

// The text comes back as typed, with no trimming or checking. Accepting an empty field gives an
// empty string, which is distinct from the nullopt of a cancel.
std::optional<std::string> MediaChoosers::address(wxWindow* parent) {
    wxTextEntryDialog dialog(parent, "Introduce la URL del stream:", "Abrir URL", wxEmptyString);
    orvane::gui::use_spanish_stock_labels(dialog);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return orvane::gui::to_utf8(dialog.GetValue());
}

void show_association_notice() {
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

}  // namespace orvane::player::gui
