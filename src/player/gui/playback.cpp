// Intake of paths into the playlist, and the one road by which an entry
// starts to play.
#include <filesystem>

#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/utf8.h"
#include "player/display_name.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/intake.h"

namespace fs = std::filesystem;

void MediaPlayerFrame::add_to_playlist(const std::string& path) {
    std::error_code ec;
    const auto target = fs::status(orvane::to_path(path), ec);
    if (!ec && fs::is_directory(target)) {
        playlist->add_items(orvane::scan_media_folder(path));
        return;
    }
    if (orvane::is_m3u_path(path)) {
        try {
            orvane::read_m3u(path, [this](std::string location) { playlist->add_item(location); });
        } catch (const orvane::M3uError& e) {
            orvane::diagnostic(std::string("Error al leer M3U: ") + e.what());
        }
        return;
    }
    playlist->add_item(path);
}

void MediaPlayerFrame::play_index(long index) {
    if (index < 0 || index >= playlist->count()) return;
    current_index = index;
    const std::string location = playlist->location(index);
    player->set_location(location);
    player->play();
    current_meta_title.clear();
    meta_stale = true;
    StartTimer();
    // A file name need not be UTF-8; its stray bytes are left out rather
    // than the whole title lost.
    SetTitle(wxString::FromUTF8("Orvane Media Player - " +
                                orvane::drop_invalid_utf8(orvane::display_name(location))));
    playlist->select_row(index);
}

void MediaPlayerFrame::PlayManualURL(const std::string& url) {
    playlist->add_item(url);
    play_index(playlist->count() - 1);
}

void MediaPlayerFrame::LoadCommandLine() {
    const std::vector<std::string> args = std::move(command_line);
    command_line.clear();
    for (const auto& arg : args) {
        if (orvane::exists_at(arg)) add_to_playlist(arg);
    }
    if (!args.empty() && playlist->count() > 0) play_index(0);
}
