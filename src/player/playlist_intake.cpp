/*
 * Turns paths into playlist rows under one shared IntakeBudget. take_in walks the paths in order
 * and hands each to add_to_rows, which branches on what is there: a folder is scanned, a local M3U
 * list is read entry by entry, and the rest becomes one row. The budget goes by reference into the
 * scan and the list reader, so later paths get only what earlier ones left.
 */
#include "player/playlist_intake.h"

#include <filesystem>
#include <system_error>

#include "app/diagnostics.h"
#include "app/failure_text.h"
#include "app/fs_text.h"
#include "app/path_style.h"
#include "player/media_types.h"

namespace orvane::player {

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

void add_to_rows(PlaylistRows& rows, const std::string& path, IntakeBudget& budget) {
    std::error_code ec;
    const auto target = fs::status(orvane::to_path(path), ec);
    // A failed status check is no error here: the path goes on to the list and single-row cases.
    if (!ec && fs::is_directory(target)) {
        rows.add_items(orvane::scan_media_folder(path, orvane::native_path_style(), budget));
        return;
    }
    // A list at a web address is the engine's to open, as any address.
    if (orvane::is_m3u_path(path) && !orvane::is_stream_address(path)) {
        // Entries become rows as they are read, so those before an M3uError stay. Other exceptions
        // go on to the caller.
        try {
            orvane::read_m3u(
                path, [&rows](std::string location) { rows.add_item(location); },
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
    rows.add_item(path);
    budget.take_rows(1);
}

void take_in(PlaylistRows& rows, const std::vector<std::string>& paths, bool skip_missing) {
    IntakeBudget budget;
    try {
        for (const auto& path : paths) {
            if (budget.rows_left() == 0) {
                budget.cut_rows();
                break;
            }
            if (skip_missing && !orvane::exists_at(path)) continue;
            add_to_rows(rows, path, budget);
        }
    } catch (...) {
        report_intake("Error al añadir a la lista de reproducción: ", orvane::app::failure_text());
    }
    // Reached after a caught failure too, so a cut is still told.
    if (budget.scan_cut()) {
        report_intake("Búsqueda de archivos detenida: ya se examinaron ",
                      std::to_string(budget.limits().max_scanned_entries) + " elementos de carpeta");
    }
    if (budget.rows_cut()) {
        report_intake("Lista de reproducción recortada: no se añaden más de ",
                      std::to_string(budget.limits().max_rows) + " entradas a la vez");
    }
}

}  // namespace orvane::player
