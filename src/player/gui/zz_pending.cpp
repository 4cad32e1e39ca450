// TEMPORARY: weak placeholders so the program links while its other pieces
// are written; each real definition overrides its placeholder. Removed once
// every piece is in.
#include <wx/event.h>

#include "player/gui/media_player_frame.h"
#include "radio/station.h"

#define WEAK __attribute__((weak))

WEAK void MediaPlayerFrame::StartInstanceServer() {}
WEAK void MediaPlayerFrame::HandleExternalFiles(const std::vector<std::string>&) {}
WEAK void MediaPlayerFrame::OnRadioDialog() {}
WEAK void MediaPlayerFrame::OnPublicRadioDialog() {}
WEAK void MediaPlayerFrame::ShowPublicRadioDialog(const std::vector<orvane::radio::Station>&) {}
WEAK void MediaPlayerFrame::OnFetchError(const std::string&) {}
WEAK void MediaPlayerFrame::CheckForUpdates(bool) {}
WEAK void MediaPlayerFrame::OnUpdateManual() {}
WEAK void MediaPlayerFrame::PromptUpdate(const std::string&, const std::string&) {}
WEAK void MediaPlayerFrame::StartDownload(const std::string&) {}
WEAK wxProgressDialog* MediaPlayerFrame::ShowProgressDialog() { return nullptr; }
WEAK void MediaPlayerFrame::UpdateProgress(int) {}
WEAK void MediaPlayerFrame::FinalizeInstallation(const std::string&) {}
WEAK void MediaPlayerFrame::OnDownloadFailed(const std::string&) {}
WEAK void MediaPlayerFrame::StartNoticeScanner() {}
WEAK void MediaPlayerFrame::ShowNotice(const std::string&) {}

