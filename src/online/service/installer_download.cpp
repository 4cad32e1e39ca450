/*
 * Streams an installer into a new file in a private folder, in blocks of fixed size, and deletes
 * both again unless the caller keeps them. The reply's length arrives first and creates the file
 * and its block writer; the body then passes through the writer's buffer, and the last short block
 * and the commit wait until the transfer has returned. An exception on that path destroys the
 * InstallerFile, whose destructor cleans up.
 */
#include "online/service/installer_download.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/fs_text.h"
#include "app/service/private_folder.h"
#include "online/update_rules.h"

namespace orvane::online {

namespace {

// The installer file, written in whole blocks as the body arrives.
class BlockWriter {
public:
    // Keeps references to the file and the callback, so both must outlive the writer.
    BlockWriter(InstallerFile& file, const DownloadProgress& progress, std::int64_t total_length)
        : file_(file), progress_(progress), total_length_(total_length) {
        buffer_.reserve(DOWNLOAD_BLOCK_SIZE);
        progress_(0, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    // The buffer is never full on entry, so each round takes at least one byte and the subtraction
    // cannot wrap. With a block of 8 bytes, 6 buffered and 5 arriving, 2 complete the block and 3
    // stay for the next.
    void add(std::string_view data) {
        while (!data.empty()) {
            const std::size_t take = std::min<std::size_t>(
                data.size(), static_cast<std::size_t>(DOWNLOAD_BLOCK_SIZE) - buffer_.size());
            buffer_.append(data.substr(0, take));
            data.remove_prefix(take);
            if (buffer_.size() == DOWNLOAD_BLOCK_SIZE) write_block();
        }
    }

    // A last short block still counts as one: 20 bytes in blocks of 8 are reported as 3 blocks,
    // more than the total.
    void finish() {
        if (!buffer_.empty()) write_block();
        file_.finish();
    }

private:
    void write_block() {
        file_.write(buffer_);
        buffer_.clear();
        ++blocks_;
        progress_(blocks_, DOWNLOAD_BLOCK_SIZE, total_length_);
    }

    InstallerFile& file_;
    const DownloadProgress& progress_;
    std::int64_t total_length_;
    std::string buffer_;
    std::uint64_t blocks_ = 0;
};

}  // namespace

InstallerFile::InstallerFile(const std::string& temp_dir, const std::string& file_name) {
    // The name comes from the server: it must stay one name inside the new
    // folder (a drive-relative "C:x.exe" would leave it on Windows).
    const std::filesystem::path name = to_path(file_name);
    // "a/b" differs from its last component "b" and is refused; "." and ".." equal theirs, hence
    // the separate tests.
    if (name.empty() || name.has_root_path() || name != name.filename() || name == "." ||
        name == "..") {
        throw std::runtime_error("el nombre del instalador no es válido: " + file_name);
    }
    folder_ = app::make_private_folder(temp_dir, "orvane-update-");
    path_ = from_path(to_path(folder_) / name);
    // The destructor does not run when a constructor throws, so the new, still empty folder has to
    // be removed here.
    try {
        file_.emplace(path_);
    } catch (const platform::FileError& e) {
        std::error_code ignored;  // the failure to report is the file's
        std::filesystem::remove(to_path(folder_), ignored);
        throw std::runtime_error("no se pudo crear " + path_ + ": " + e.reason());
    }
}

InstallerFile::~InstallerFile() {
    // The handle is closed first because Windows may refuse to delete an open file; the file goes
    // before the folder because remove() only deletes an empty one.
    file_.reset();
    if (kept_) return;
    // Best effort: there is no one left to tell, and the folder is ours.
    std::error_code ignored;
    std::filesystem::remove(to_path(path_), ignored);
    std::filesystem::remove(to_path(folder_), ignored);
}

void InstallerFile::write(std::string_view bytes) {
    try {
        file_->write(bytes);
    } catch (const platform::FileError& e) {
        throw std::runtime_error("no se pudo escribir " + path_ + ": " + e.reason());
    }
}

void InstallerFile::finish() {
    try {
        file_->commit();
    } catch (const platform::FileError& e) {
        throw std::runtime_error("no se pudo escribir " + path_ + ": " + e.reason());
    }
}

void InstallerFile::read_all(const std::function<void(std::string_view)>& block) const {
    try {
        file_->read_all(block);
    } catch (const platform::FileError& e) {
        throw std::runtime_error("no se pudo leer " + path_ + ": " + e.reason());
    }
}

void InstallerFile::check_still_in_place() const {
    if (!file_->still_at_path()) {
        throw std::runtime_error("el instalador ya no es el archivo descargado en " + path_);
    }
}

std::unique_ptr<InstallerFile> download_installer(const std::string& url,
                                                  const std::string& temp_dir,
                                                  const std::string& file_name,
                                                  const DownloadProgress& progress,
                                                  const FetchLimits& limits,
                                                  const StreamFetch& fetch) {
    // Declared before the writer, which refers to the file and so must be destroyed first.
    std::unique_ptr<InstallerFile> file;
    std::optional<BlockWriter> writer;
    fetch(
        url, limits,
        [&](std::optional<std::uint64_t> length) {
            file = std::make_unique<InstallerFile>(temp_dir, file_name);
            // A length of 2^63 or more does not fit the signed total and counts as not announced.
            const std::int64_t total =
                length && *length <= static_cast<std::uint64_t>(INT64_MAX)
                    ? static_cast<std::int64_t>(*length)
                    : -1;
            writer.emplace(*file, progress, total);
        },
        [&](std::string_view data) { writer->add(data); });
    if (!writer) throw std::runtime_error("la descarga terminó sin respuesta del servidor");
    // Reached only when the fetch returned without throwing, so a broken transfer is never
    // committed.
    writer->finish();
    return file;
}

}  // namespace orvane::online
