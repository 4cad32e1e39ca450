#include "online/service/installer_download.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>

#include "app/fs_text.h"
#include "online/service/http_client.h"
#include "online/update_rules.h"

namespace orvane::online {

namespace {

std::string random_suffix() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string out;
    for (int i = 0; i < 16; ++i) out += "0123456789abcdef"[nibble(rd)];
    return out;
}

std::string errno_text() { return std::strerror(errno); }

// The installer file, written in whole blocks as the body arrives.
class BlockWriter {
public:
    BlockWriter(const std::string& path, const DownloadProgress& progress,
                std::int64_t total_length)
        : path_(path), progress_(progress), total_length_(total_length) {
        out_.open(to_path(path), std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("no se pudo crear " + path + ": " + errno_text());
        buffer_.reserve(DOWNLOAD_BLOCK_SIZE);
        progress_(0, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    void add(std::string_view data) {
        while (!data.empty()) {
            const std::size_t take = std::min<std::size_t>(
                data.size(), static_cast<std::size_t>(DOWNLOAD_BLOCK_SIZE) - buffer_.size());
            buffer_.append(data.substr(0, take));
            data.remove_prefix(take);
            if (buffer_.size() == DOWNLOAD_BLOCK_SIZE) write_block();
        }
    }

    void finish() {
        if (!buffer_.empty()) write_block();
        out_.close();
        if (!out_) throw std::runtime_error("no se pudo escribir " + path_ + ": " + errno_text());
    }

private:
    void write_block() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        if (!out_) throw std::runtime_error("no se pudo escribir " + path_ + ": " + errno_text());
        buffer_.clear();
        ++blocks_;
        progress_(blocks_, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    std::string path_;
    const DownloadProgress& progress_;
    std::int64_t total_length_;
    std::ofstream out_;
    std::string buffer_;
    std::uint64_t blocks_ = 0;
};

}  // namespace

std::string make_private_folder(const std::string& parent) {
    namespace fs = std::filesystem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = to_path(parent) / ("orvane-update-" + random_suffix());
        std::error_code ec;
        // create_directory is false for any name that exists already (a
        // planted folder or link among them), so the folder is always new.
        if (!fs::create_directory(dir, ec)) {
            if (ec) {
                throw std::runtime_error("no se pudo crear una carpeta en " + parent + ": " +
                                         ec.message());
            }
            continue;
        }
        // Until now only its owner could write in it; now only its owner can
        // look in it either.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            throw std::runtime_error("no se pudo reservar la carpeta " + from_path(dir) + ": " +
                                     ec.message());
        }
        return from_path(dir);
    }
    throw std::runtime_error("no se pudo crear una carpeta nueva en " + parent);
}

std::string download_installer(const std::string& url, const std::string& temp_dir,
                               const std::string& file_name, const DownloadProgress& progress,
                               std::chrono::seconds stall_timeout) {
    // The name comes from the server: it must stay one name inside the new
    // folder (a drive-relative "C:x.exe" would leave it on Windows).
    const std::filesystem::path name = to_path(file_name);
    if (name.empty() || name.has_root_path() || name != name.filename()) {
        throw std::runtime_error("el nombre del instalador no es válido: " + file_name);
    }
    std::string path;
    std::optional<BlockWriter> writer;
    download(
        url, stall_timeout,
        [&](std::optional<std::uint64_t> length) {
            path = from_path(to_path(make_private_folder(temp_dir)) / name);
            const std::int64_t total =
                length && *length <= static_cast<std::uint64_t>(INT64_MAX)
                    ? static_cast<std::int64_t>(*length)
                    : -1;
            writer.emplace(path, progress, total);
        },
        [&](std::string_view data) { writer->add(data); });
    if (!writer) throw std::runtime_error("la descarga terminó sin respuesta del servidor");
    writer->finish();
    return path;
}

}  // namespace orvane::online
