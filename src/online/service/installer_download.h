// Downloading an installer into a folder of its own in the temporary folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/service/http_client.h"
#include "platform/private_files.h"

namespace orvane::online {

// Told once when the installer file has been created (0 blocks) and again
// after every block written: the blocks written so far, the block size, and
// the length the reply announced (-1 when it announced none).
using DownloadProgress =
    std::function<void(std::uint64_t blocks, std::uint64_t block_size, std::int64_t total_length)>;

// The downloaded installer: a file created exclusively (never through a
// planted name or link) in a private folder of its own, and held open from
// then on, so that the bytes checked are those written. Until keep() is
// called, the file and its folder are removed when this goes, which is what
// a failed or cancelled download leaves: nothing.
class InstallerFile {
public:
    // Makes the folder in `temp_dir` and the file `file_name` in it.
    InstallerFile(const std::string& temp_dir, const std::string& file_name);
    ~InstallerFile();
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    void write(std::string_view bytes);
    // Every byte written is on disk. On Windows the file's own handle is
    // closed here, so that the system's signature check can hold it with
    // writes denied until it has been started.
    void finish();
    // Hands the whole content to `block`, piece by piece from the start,
    // read through the handle held since the file was created (on POSIX
    // systems; on Windows the file is read afresh).
    void read_all(const std::function<void(std::string_view)>& block) const;

    // Throws std::runtime_error unless the path still names the file this
    // holds (POSIX systems; on Windows the check of its signature holds it).
    void check_still_in_place() const;

    // The file stays where it is when this goes (it is being started, or a
    // message tells the user where it lies).
    void keep() { kept_ = true; }

private:
    std::string folder_;
    std::string path_;
    std::optional<platform::HeldFile> file_;
    bool kept_ = false;
};

// Fetches `url` (http or https only, redirects followed) under `limits` and
// writes the body in blocks of DOWNLOAD_BLOCK_SIZE bytes to a new
// InstallerFile named `file_name` in `temp_dir`, made once the reply's head
// has arrived. A body shorter than announced, an error status, a stall, a
// body over the cap, a stop through `limits.cancel` and a file that cannot
// be written throw std::runtime_error (FetchError for the transfer) with the
// reason, and leave no file or folder behind. `fetch` does the transfer.
std::unique_ptr<InstallerFile> download_installer(const std::string& url,
                                                  const std::string& temp_dir,
                                                  const std::string& file_name,
                                                  const DownloadProgress& progress,
                                                  const FetchLimits& limits,
                                                  const StreamFetch& fetch = download);

}  // namespace orvane::online
