// The still copy of a paused video, shown in the video panel while the
// engine holds the video (see VlcPlayer::hold_video): a paused picture then
// costs nothing, where the engine would redraw it about 13 times a second.
#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "app/data_dir_rule.h"
#include "app/path_style.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"

namespace {

std::string still_path() {
    return orvane::join_path(orvane::platform::temp_dir(),
                             "orvane-pausa-" + std::to_string(wxGetProcessId()) + ".png",
                             orvane::native_path_style());
}

}  // namespace

void MediaPlayerFrame::HoldPausedPicture() {
    if (player->holds_video() || player->state() != libvlc_Paused || !player->shows_video()) return;
    const std::string path = still_path();
    if (!player->snapshot(path)) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    const bool loaded = picture.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    std::remove(path.c_str());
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
