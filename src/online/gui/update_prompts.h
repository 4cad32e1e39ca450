// What the update check and the installer download show: the answers of a
// check, the offer of a newer version, and the boxes that end a download.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "online/service/installer_download_job.h"
#include "online/service/update_check_job.h"
#include "online/gui/update_steps.h"

namespace orvane::gui {
class ProgressDialog;
}
class wxWindow;

namespace orvane::online::gui {


// Posts what a check's result calls for: the offer (PromptUpdate) for a
// newer version; when not `silent`, also the box for every other outcome
// that has one. Posted even on the GUI thread, so the manual check's box
// comes just after its menu command returns. Safe on any thread.
void report_update_check(const UpdateCheckResult& result, bool silent,
                         const UpdatePoster& post);

// Asks whether to download and install `version`, in Spanish whatever the
// user's locale; true on Yes.
bool ask_to_update(const std::string& version);

// A download's endings posted to the window: ShowProgressDialog with
// `cancel`, UpdateProgress, then FinalizeInstallation or the failure call.
InstallerDownloadEvents download_events(const UpdatePoster& post,
                                        std::stop_source cancel);

// Checks and starts the downloaded installer; when that fails, tells the
// user why and where the file lies. True when it was started.
bool start_installer_or_explain(const std::string& file_path,
                                const std::shared_ptr<PendingInstaller>& installer);

// The box that ends a failed download.
void show_download_failed(const std::string& error_msg);

// "Descargando actualización", app-modal over `parent`, so the other
// windows take no input while it is shown. Its "Cancelar" (and its close
// box) ask `cancel` to stop the download, whose task then removes what it
// wrote and has the dialog destroyed.
orvane::gui::ProgressDialog* show_download_dialog(wxWindow* parent, std::stop_source cancel);

}  // namespace orvane::online::gui
