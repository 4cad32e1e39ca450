#include "online/service/installer_download_job.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "app/service/job_runner.h"
#include "online/update_rules.h"
#include "platform/platform.h"
#include "platform/private_files.h"

namespace orvane::online {

namespace {

FetchLimits with_cancel(FetchLimits limits, std::stop_token cancel) {
    limits.cancel = std::move(cancel);
    return limits;
}

}  // namespace

void run_installer_download(const InstallerDownloadJob& job, const InstallerDownloadEvents& events) {
    events.started();
    try {
        if (!version_is_in_file_name(job.url)) {
            throw SignatureError("la versión ofrecida (" + find_version(job.url).value_or("") +
                                 ") no es la del nombre del instalador (" +
                                 offered_file_name(job.url) + ")");
        }
        const std::string temp_dir = job.temp_dir.empty() ? platform::temp_dir() : job.temp_dir;
        // The installer is started by its path: in a folder whose entries
        // another user can rename (a shared folder without the sticky bit),
        // they could put their own program at that path after the check.
        if (const auto open_folder = platform::folder_others_can_change(temp_dir)) {
            throw std::runtime_error("otros usuarios pueden cambiar la carpeta " + *open_folder +
                                     ", así que el instalador no se descarga en " + temp_dir);
        }
        auto pending = std::make_shared<PendingInstaller>();
        // The signature is small: a missing, foreign or misnamed one is
        // found before the installer costs a whole download.
        pending->signature = fetch_installer_signature(
            job.url, job.public_key, with_cancel(job.signature_limits, job.cancel), job.fetch);
        int last_posted = 0;  // the bar starts at 0
        pending->file = download_installer(
            job.url, temp_dir, job.file_name,
            [&](std::uint64_t blocks, std::uint64_t block_size, std::int64_t total) {
                const auto percent = progress_percent(blocks, block_size, total);
                // One call per whole percent: a big installer has far more
                // blocks than the bar has steps.
                if (!percent || *percent == last_posted) return;
                last_posted = *percent;
                events.progress(*percent);
            },
            with_cancel(job.installer_limits, job.cancel), job.stream);
        events.finished(std::move(pending));
    } catch (const FetchError& e) {
        if (e.kind == FetchFailure::cancelled) {
            events.cancelled();
        } else {
            events.failed(e.what());
        }
    } catch (...) {
        events.failed(app::failure_text());
    }
}

void start_installer_download(InstallerDownloadJob job, InstallerDownloadEvents events) {
    app::run_detached([job = std::move(job), events = std::move(events)] {
        run_installer_download(job, events);
    });
}

void start_installer(const std::string& file_path,
                     const std::shared_ptr<PendingInstaller>& installer) {
    if (!installer || !installer->file) {
        throw SignatureError("el instalador no viene de una descarga verificable");
    }
    installer->file->keep();
    // Held until the installer has been started, so the file that was
    // checked is the one that runs.
    const auto hold = verify_installer(*installer);
    platform::open_installer(file_path);
}

}  // namespace orvane::online
