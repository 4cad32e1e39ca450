// The dialogs that bring media in ("Abrir Archivo...", "Abrir Carpeta...",
// "Abrir URL..."), and the file association notice. Each only asks: what
// was chosen is the playback controller's to take in.
#pragma once

#include <optional>
#include <string>
#include <vector>

class wxWindow;

namespace orvane::player::gui {

class MediaChoosers {
public:
    // The files chosen, over `parent`; none when cancelled.
    std::vector<std::string> files(wxWindow* parent);
    // The folder chosen; nothing when cancelled.
    std::optional<std::string> folder(wxWindow* parent);
    // The stream address typed; nothing when cancelled.
    std::optional<std::string> address(wxWindow* parent);

private:
    // Where the file and folder choosers open: the folder last chosen in
    // either this run, the user's home before any (the working folder is
    // the program's own, a system folder once installed).
    std::string last_folder_;
};

// How to have files open with the program, which only the installer does.
void show_association_notice();

}  // namespace orvane::player::gui
