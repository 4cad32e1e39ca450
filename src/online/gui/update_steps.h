// What the other subsystems' windows may ask of the player. The main
// window implements each port and hands it to the dialog or box that needs
// it, so those windows know the one thing they use and never the window.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

class wxProgressDialog;

namespace orvane::online {
struct PendingInstaller;
}

namespace orvane::player::gui {

// Plays a stream address: it becomes a new playlist row and starts at once
// (a station chosen in a station dialog).
class AddressPlayer {
public:
    virtual void PlayManualURL(const std::string& url) = 0;

protected:
    ~AddressPlayer() = default;
};

// The steps of an update that the online subsystem hands back to the
// player's window: the offer of a newer version (`address` the installer's),
// then a download's dialog, its progress and its end.
class UpdateSteps {
public:
    virtual void PromptUpdate(const std::string& version, const std::string& address) = 0;
    // `cancel` is asked to stop when the user cancels the download.
    virtual wxProgressDialog* ShowProgressDialog(std::stop_source cancel) = 0;
    virtual void UpdateProgress(int percent) = 0;
    // `installer` is the download that left the file at `file_path`.
    virtual void FinalizeInstallation(const std::string& file_path,
                                      std::shared_ptr<online::PendingInstaller> installer) = 0;
    virtual void OnDownloadFailed(const std::string& error_msg) = 0;
    virtual void OnDownloadCancelled() = 0;

protected:
    ~UpdateSteps() = default;
};

// Hands a call for `Port` to the GUI thread, from any thread; the call runs
// there with the window behind the port, or is dropped once that window has
// gone (the window makes it from its own WindowPoster).
template <class Port>
using PortPoster = std::function<void(std::function<void(Port&)>)>;

}  // namespace orvane::player::gui
