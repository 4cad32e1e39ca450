#include "player/gui/paused_still.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/dcclient.h>
#include <wx/panel.h>

#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/path_style.h"
#include "app/paths.h"
#include "app/service/private_folder.h"
#include "platform/platform.h"
#include "app/gui/wx_text.h"

namespace {

// The engine writes its snapshot by name, so it goes into a folder of its
// own that only this user can enter: a name in the shared temporary folder
// could be planted beforehand as a link to another file.
class SnapshotFolder {
public:
    SnapshotFolder()
        : path_(orvane::app::make_private_folder(orvane::platform::temp_dir(), "orvane-pausa-")) {}
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;
    ~SnapshotFolder() {
        std::error_code ignored;  // a folder left behind is harmless
        std::filesystem::remove_all(orvane::to_path(path_), ignored);
    }
    std::string file(const std::string& name) const {
        return orvane::join_path(path_, name, orvane::native_path_style());
    }

private:
    std::string path_;
};

}  // namespace

namespace orvane::player::gui {

PausedStill::PausedStill(wxPanel* video_panel, Engine& engine)
    : video_panel_(video_panel), engine_(engine) {
    video_panel_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
}

void PausedStill::hold() {
    if (engine_.holds_video() || engine_.state() != EngineState::paused || !engine_.shows_video()) {
        return;
    }
    wxImage picture;
    bool loaded = false;
    try {
        const SnapshotFolder folder;
        const std::string path = folder.file("pausa.png");
        if (!engine_.snapshot(path)) return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        loaded = picture.LoadFile(orvane::gui::utf8(path), wxBITMAP_TYPE_PNG);
    } catch (const std::exception& e) {
        orvane::diagnostic(std::string("No se pudo copiar la imagen en pausa: ") + e.what());
        return;
    }
    if (!loaded || !picture.IsOk()) return;
    still_ = picture;
    video_panel_->Refresh();
    engine_.hold_video();
}

void PausedStill::drop_if_released() {
    if (!still_.IsOk() || engine_.holds_video()) return;
    still_ = wxImage();
    video_panel_->Refresh();
}

void PausedStill::paint() {
    wxPaintDC dc(video_panel_);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!still_.IsOk()) return;
    // Fitted and centred as the engine shows the picture.
    const wxSize area = video_panel_->GetClientSize();
    const double scale = std::min(static_cast<double>(area.x) / still_.GetWidth(),
                                  static_cast<double>(area.y) / still_.GetHeight());
    const int w = std::max(1, static_cast<int>(still_.GetWidth() * scale));
    const int h = std::max(1, static_cast<int>(still_.GetHeight() * scale));
    const wxBitmap shown(still_.Scale(w, h, wxIMAGE_QUALITY_BILINEAR));
    dc.DrawBitmap(shown, (area.x - w) / 2, (area.y - h) / 2);
}

}  // namespace orvane::player::gui
