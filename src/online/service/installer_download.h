// Downloading an installer into a folder of its own in the temporary folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane::online {

// A download that delivers no byte for this long has failed.
inline constexpr std::chrono::seconds INSTALLER_STALL_TIMEOUT{60};

// Told once when the installer file has been created (0 blocks) and again
// after every block written: the blocks written so far, the block size, and
// the length the reply announced (-1 when it announced none).
using DownloadProgress =
    std::function<void(std::uint64_t blocks, std::uint64_t block_size, std::int64_t total_length)>;

// Makes a new folder inside `parent` that only this user can enter (mode
// 0700 where the system has modes), under a fresh random name; never one
// that already exists, so nobody else can have put anything in it. Throws
// std::runtime_error with the reason.
std::string make_private_folder(const std::string& parent);

// Fetches `url` (http or https only, redirects followed) and writes the body
// in blocks of DOWNLOAD_BLOCK_SIZE bytes to `file_name` inside a new private
// folder in `temp_dir`, made once the reply's head has arrived. Returns the
// file's full path. A body shorter than announced, an error status, a stall
// of `stall_timeout` and a file that cannot be written throw
// std::runtime_error (FetchError for the transfer) with the reason; what was
// written stays in place.
std::string download_installer(const std::string& url, const std::string& temp_dir,
                               const std::string& file_name, const DownloadProgress& progress,
                               std::chrono::seconds stall_timeout = INSTALLER_STALL_TIMEOUT);

}  // namespace orvane::online
