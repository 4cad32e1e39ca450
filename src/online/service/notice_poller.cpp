/*
 * Polls for a notice text in a loop, stores each new one on disk and then hands it to a callback.
 * One attempt fetches, compares with the stored copy, writes and posts, in that order, and a
 * standard exception from these steps ends just that attempt with a printed line. The loop itself
 * keeps no text between attempts: the stored file is what the next text is compared with.
 */
#include "online/service/notice_poller.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "app/diagnostics.h"
#include "app/service/file_save.h"
#include "app/service/job_runner.h"
#include "app/whole_file.h"
#include "online/service/http_client.h"

namespace orvane::online {

namespace {

// The stored copy's bytes, or nothing when there is no file.
std::optional<std::string> read_stored_copy(const std::string& path) {
    try {
        return read_whole_file(path);
    } catch (const FileReadError& e) {
        // Any other read failure is thrown on, so an unreadable copy ends the attempt and is not
        // taken for an absent one.
        if (e.kind == FileReadError::Kind::missing) return std::nullopt;
        throw std::runtime_error("no se pudo leer " + path + ": " + e.what());
    }
}

void write_stored_copy(const std::string& path, const std::string& content) {
    try {
        app::save_file(path, content);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("no se pudo escribir ") + e.what());
    }
}

void report(const std::exception& e) {
    diagnostic(std::string("Error escaneando notas: ") + e.what());
}

}  // namespace

void notice_attempt(const NoticePoller& poller) {
    try {
        const std::string body = poller.fetch(poller.url, poller.limits);
        std::optional<std::string> notice =
            notice_to_show(body, [&] { return read_stored_copy(poller.notice_file); });
        if (!notice) return;
        write_stored_copy(poller.notice_file, notice_file_content(*notice, poller.line_end));
        // The text is moved out only here because the write above still reads it.
        poller.post(std::move(*notice));
    } catch (const std::exception& e) {
        report(e);
    }
}

void notice_thread(const NoticePoller& poller, std::stop_token stop) {
    while (!stop.stop_requested()) {
        notice_attempt(poller);
        // The pause ends early when the poller is asked to stop.
        std::mutex mutex;
        // Nothing notifies this condition and its predicate is always false, so a spurious wake
        // goes back to waiting until the timeout or a stop request.
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, stop, poller.pause, [] { return false; });
    }
}

void start_notice_thread(NoticePoller poller, std::stop_token stop) {
    app::run_detached(
        [poller = std::move(poller), stop = std::move(stop)] { notice_thread(poller, stop); });
}

}  // namespace orvane::online
