#include "online/service/notice_poller.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/service/file_save.h"
#include "online/service/http_client.h"

namespace orvane::online {

namespace {

[[noreturn]] void throw_file_error(const char* what, const std::string& path, int err) {
    throw std::runtime_error(std::string(what) + " " + path + ": " +
                             std::generic_category().message(err));
}

// The stored copy's bytes, or nothing when there is no file.
std::optional<std::string> read_stored_copy(const std::string& path) {
    const std::filesystem::path file = to_path(path);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (ec) throw std::runtime_error("no se pudo leer " + path + ": " + ec.message());

    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw_file_error("no se pudo leer", path, errno);
    std::string content;
    char block[4096];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        content.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw_file_error("no se pudo leer", path, errno);
    return content;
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
        const std::string body = fetch_text(poller.url, poller.limits);
        std::optional<std::string> notice =
            notice_to_show(body, [&] { return read_stored_copy(poller.notice_file); });
        if (!notice) return;
        write_stored_copy(poller.notice_file, notice_file_content(*notice, poller.line_end));
        poller.post(std::move(*notice));
    } catch (const std::exception& e) {
        report(e);
    }
}

void notice_thread(const NoticePoller& poller, std::stop_token stop) {
    while (!stop.stop_requested()) {
        notice_attempt(poller);
        std::this_thread::sleep_for(poller.pause);
    }
}

void start_notice_thread(NoticePoller poller) {
    std::thread([poller = std::move(poller)] { notice_thread(poller); }).detach();
}

}  // namespace orvane::online
