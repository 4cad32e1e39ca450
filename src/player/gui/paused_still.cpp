// The still copy of a paused video, shown in the video panel while the
// engine holds the video (see Engine::hold_video): a paused picture then
// costs nothing, where the engine would redraw it about 13 times a second.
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
#include "player/gui/media_player_frame.h"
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

void MediaPlayerFrame::HoldPausedPicture() {
    if (player->holds_video() || player->state() != orvane::player::EngineState::paused || !player->shows_video()) return;
    wxImage picture;
    bool loaded = false;
    try {
        const SnapshotFolder folder;
        const std::string path = folder.file("pausa.png");
        if (!player->snapshot(path)) return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        loaded = picture.LoadFile(orvane::gui::utf8(path), wxBITMAP_TYPE_PNG);
    } catch (const std::exception& e) {
        orvane::diagnostic(std::string("No se pudo copiar la imagen en pausa: ") + e.what());
        return;
    }
    // Without the copy the engine keeps drawing: costly, but what shows is right.
    if (!loaded || !picture.IsOk()) return;
    paused_still = picture;
    video_panel->Refresh();
    player->hold_video();
}

void MediaPlayerFrame::DropStillIfReleased() {
    if (!paused_still.IsOk() || player->holds_video()) return;
    paused_still = wxImage();
    video_panel->Refresh();
}

void MediaPlayerFrame::PaintVideoPanel() {
    wxPaintDC dc(video_panel);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!paused_still.IsOk()) return;
    // Fitted and centred as the engine shows the picture.
    const wxSize area = video_panel->GetClientSize();
    const double scale = std::min(static_cast<double>(area.x) / paused_still.GetWidth(),
                                  static_cast<double>(area.y) / paused_still.GetHeight());
    const int w = std::max(1, static_cast<int>(paused_still.GetWidth() * scale));
    const int h = std::max(1, static_cast<int>(paused_still.GetHeight() * scale));
    const wxBitmap shown(paused_still.Scale(w, h, wxIMAGE_QUALITY_BILINEAR));
    dc.DrawBitmap(shown, (area.x - w) / 2, (area.y - h) / 2);
}
