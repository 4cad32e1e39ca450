// The steps of an update as the check's and the download's results reach
// the GUI thread: the offer of a newer version (`address` the installer's),
// then a download's dialog, its progress and its end. The update flow
// (update_flow.h) takes them; the prompts post to it through an
// UpdatePoster and know nothing else of the window.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace orvane::gui {
class ProgressDialog;
}

namespace orvane::online {
struct PendingInstaller;
}

namespace orvane::online::gui {

class UpdateSteps {
public:
    virtual void PromptUpdate(const std::string& version, const std::string& address) = 0;
    // `cancel` is asked to stop when the user cancels the download.
    virtual orvane::gui::ProgressDialog* ShowProgressDialog(std::stop_source cancel) = 0;
    virtual void UpdateProgress(int percent) = 0;
    // `installer` is the download that left the file at `file_path`.
    virtual void FinalizeInstallation(const std::string& file_path,
                                      std::shared_ptr<online::PendingInstaller> installer) = 0;
    virtual void OnDownloadFailed(const std::string& error_msg) = 0;
    virtual void OnDownloadCancelled() = 0;

protected:
    ~UpdateSteps() = default;
};

// Hands a call for the update steps to the GUI thread, from any thread; the
// call runs there, or is dropped once the window behind the steps has gone.
using UpdatePoster = std::function<void(std::function<void(UpdateSteps&)>)>;

}  // namespace orvane::online::gui
