// The update as the main window runs it: the check at start-up (silent)
// and by hand, the offer of a newer version, the download behind its
// dialog, and the installer started. The jobs run in online/service; what
// they show is in update_prompts.h; their results come back here as the
// update steps.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "app/gui/post_to_window.h"
#include "app/service/job_runner.h"
#include "online/gui/update_steps.h"
#include "online/service/fetch_limits.h"
#include "online/service/update_check_job.h"

namespace orvane::gui {
class ProgressDialog;
}
class wxWindow;

namespace orvane::online::gui {

class UpdateFlow final : public UpdateSteps {
public:
    // Dialogs open over `parent`, which must outlive this; every fetch runs
    // under `limits_for` and stops with `jobs`. `close_program` ends the
    // program once an installer has started.
    UpdateFlow(wxWindow* parent, FetchLimitsFor limits_for, app::JobCancels& jobs,
               std::function<void()> close_program);
    ~UpdateFlow();

    // The check on a task of its own, which never reads the window: silent
    // at start, answering every outcome when asked by hand. The server may
    // answer slowly: the window keeps handling its events (a second
    // launch's files, the transport) meanwhile.
    void start_check(bool silent = true);
    // The same, waiting for the server on the calling thread.
    void check_now(bool silent = true);

    void PromptUpdate(const std::string& version, const std::string& url) override;
    // `cancel` is asked to stop when the user cancels the download.
    orvane::gui::ProgressDialog* ShowProgressDialog(std::stop_source cancel = {}) override;
    void UpdateProgress(int percent) override;
    // `installer` is the download that left the file at `file_path`; only a
    // download's own installer can pass the check and be started.
    void FinalizeInstallation(const std::string& file_path,
                              std::shared_ptr<PendingInstaller> installer = {}) override;
    void OnDownloadFailed(const std::string& error_msg) override;
    void OnDownloadCancelled() override;

    // Where the jobs' results are posted: these steps, on the GUI thread,
    // while the window lives.
    UpdatePoster poster();

private:
    UpdateCheckJob check_job() const;
    void start_download(const std::string& url);

    wxWindow* parent_;
    FetchLimitsFor limits_for_;
    app::JobCancels& jobs_;
    std::function<void()> close_program_;
    orvane::gui::WindowPoster<wxWindow> post_;
    // The download progress dialog while one is open.
    orvane::gui::ProgressDialog* download_dlg_ = nullptr;
};

}  // namespace orvane::online::gui
