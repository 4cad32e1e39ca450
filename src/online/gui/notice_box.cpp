// Remote notices: the poller started with the window, and the box that
// shows each new notice.
#include <string>
#include <utility>

#include <wx/msgdlg.h>

#include "app/constants.h"
#include "online/service/notice_poller.h"
#include "player/gui/media_player_frame.h"

void MediaPlayerFrame::StartNoticeScanner() {
    orvane::online::NoticePoller poller;
    poller.notice_file = last_notice_file;
    poller.url = orvane::NOTIFIER_URL();
    poller.post = [post = poster()](std::string message) {
        post([message = std::move(message)](MediaPlayerFrame& frame) { frame.ShowNotice(message); });
    };
    orvane::online::start_notice_thread(std::move(poller));
}

void MediaPlayerFrame::ShowNotice(const std::string& message) {
    wxMessageDialog box(this, wxString::FromUTF8(message),
                        wxString::FromUTF8("Notificación Orvane Media Player"),
                        wxOK | wxICON_INFORMATION);
    box.ShowModal();
}
