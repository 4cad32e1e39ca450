// The installer download's job: the detached signature first, then the
// installer into a private folder of the temporary folder, with its
// progress, its cancel and one ending, each handed back with its data.
// Also the start of a downloaded installer once it has passed its check.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "online/service/fetch_limits.h"
#include "online/service/http_client.h"
#include "online/service/installer_signature.h"
#include "online/service/installer_trust.h"

namespace orvane::online {

struct InstallerDownloadJob {
    std::string url;        // the installer's address, as offered
    std::string file_name;  // the name it is saved under
    // Where its private folder is made; empty: the user's temporary
    // folder, asked for on the job's task.
    std::string temp_dir;
    FetchLimits signature_limits = fetch_limits(Resource::installer_signature);
    FetchLimits installer_limits = fetch_limits(Resource::installer);
    // Stops whichever transfer runs; the job then ends as cancelled.
    std::stop_token cancel;
    // The key the installer's detached signature, fetched and checked before
    // the installer itself, must be made with.
    std::string public_key{trusted_update_key()};
    TextFetch fetch = fetch_text;  // the signature
    StreamFetch stream = download;  // the installer
};

// Called on the job's task, in this order: `started` once before anything
// is fetched, `progress` with each new whole percentage (only when the
// reply announced its length), then exactly one of the three endings.
struct InstallerDownloadEvents {
    std::function<void()> started;
    std::function<void(int percent)> progress;
    // The installer is complete in its file, not yet checked.
    std::function<void(std::shared_ptr<PendingInstaller> installer)> finished;
    // Stopped through `cancel`: nothing of it is left on disk.
    std::function<void()> cancelled;
    // Nothing of it is left on disk either; `error` says why.
    std::function<void(std::string error)> failed;
};

// Runs the download on the caller's thread. No failure leaves it.
void run_installer_download(const InstallerDownloadJob& job, const InstallerDownloadEvents& events);

// The same on a detached task of its own.
void start_installer_download(InstallerDownloadJob job, InstallerDownloadEvents events);

// Checks the installer of a download against the publisher this build
// trusts and starts `file_path` with its default application, without
// waiting for it. Only a download's own installer can pass: none is a
// SignatureError. From the check on the file stays where it is, whether it
// was started or the failure (thrown, with the reason) is shown to the user
// with its path.
void start_installer(const std::string& file_path,
                     const std::shared_ptr<PendingInstaller>& installer);

}  // namespace orvane::online
