// Intake of paths into the playlist, and the one road by which an entry
// starts to play.
#include <filesystem>

#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/service/job_runner.h"
#include "app/utf8.h"
#include "player/display_name.h"
#include "player/gui/media_player_frame.h"
#include "platform/platform.h"
#include "player/gui/talvik_playlist.h"
#include "player/intake.h"
#include "player/window_title.h"
#include "app/gui/wx_text.h"

namespace fs = std::filesystem;

namespace {

// Never throws: it may run while memory is short.
void report_intake(const char* text, const std::string& detail) noexcept {
    try {
        orvane::diagnostic(text + detail);
    } catch (...) {
        // Not even the line could be made; the intake has ended all the same.
    }
}

}  // namespace

void MediaPlayerFrame::add_to_playlist(const std::string& path) { take_in({path}, false); }

void MediaPlayerFrame::add_to_playlist(const std::string& path, orvane::IntakeBudget& budget) {
    std::error_code ec;
    const auto target = fs::status(orvane::to_path(path), ec);
    if (!ec && fs::is_directory(target)) {
        playlist->add_items(orvane::scan_media_folder(path, orvane::native_path_style(), budget));
        return;
    }
    // A list at a web address is the engine's to open, as any address.
    if (orvane::is_m3u_path(path) && !orvane::is_stream_address(path)) {
        try {
            orvane::read_m3u(
                path, [this](std::string location) { playlist->add_item(location); },
                orvane::native_path_style(), budget);
        } catch (const orvane::M3uError& e) {
            orvane::diagnostic(std::string("Error al leer M3U: ") + e.what());
        }
        return;
    }
    if (budget.rows_left() == 0) {
        budget.cut_rows();
        return;
    }
    playlist->add_item(path);
    budget.take_rows(1);
}

void MediaPlayerFrame::take_in(const std::vector<std::string>& paths, bool skip_missing) {
    orvane::IntakeBudget budget;
    try {
        for (const auto& path : paths) {
            if (budget.rows_left() == 0) {
                budget.cut_rows();
                break;
            }
            if (skip_missing && !orvane::exists_at(path)) continue;
            add_to_playlist(path, budget);
        }
    } catch (...) {
        report_intake("Error al añadir a la lista de reproducción: ", orvane::app::failure_text());
    }
    if (budget.scan_cut()) {
        report_intake("Búsqueda de archivos detenida: ya se examinaron ",
                      std::to_string(budget.limits().max_scanned_entries) + " elementos de carpeta");
    }
    if (budget.rows_cut()) {
        report_intake("Lista de reproducción recortada: no se añaden más de ",
                      std::to_string(budget.limits().max_rows) + " entradas a la vez");
    }
}

void MediaPlayerFrame::play_index(long index) {
    if (index < 0 || index >= playlist->count()) return;
    current_index = index;
    const std::string location = playlist->location(index);
    // Another entry ends the tries of a dropped station.
    CancelStreamRetry();
    stream_retry.start(location);
    player->set_location(location);
    playing_location = location;
    player->play();
    DropStillIfReleased();
    current_meta_title.clear();
    meta_stale = true;
    StartTimer();
    // A file name need not be UTF-8; its stray bytes are left out rather
    // than the whole title lost.
    SetTitle(orvane::gui::utf8(
        orvane::window_title(orvane::replace_invalid_utf8(orvane::display_name(location)))));
    playlist->select_row(index);
    PublishNowPlaying();
}

void MediaPlayerFrame::PlayManualURL(const std::string& url) {
    playlist->add_item(url);
    play_index(playlist->count() - 1);
}

void MediaPlayerFrame::LoadCommandLine() {
    const std::vector<std::string> args = std::move(command_line);
    command_line.clear();
    if (args.empty()) return;
    // The first of the launches of a multi-selection, as a rule: those that
    // reached the listener meanwhile join it. Where the system cannot say
    // when launches started, this one is told from the others by nothing
    // but time, so it stays an opening of its own, as it always was.
    if (const auto started = orvane::platform::this_process_started()) {
        TakeLaunch(args, {made_at, started}, false);
        return;
    }
    take_in(args, true);
    if (playlist->count() > 0) play_index(0);
}
