/*
 * Fills in a notice poller and hands it to its thread; each message it posts goes through the
 * window poster to show_notice.
 */
#include "online/gui/server_notices.h"

#include <string>
#include <utility>

#include <wx/window.h>

#include "app/constants.h"
#include "app/gui/post_to_window.h"
#include "app/paths.h"
#include "app/service/app_data_dir.h"
#include "online/gui/notice_box.h"
#include "online/service/notice_poller.h"

namespace orvane::online::gui {

void start_server_notices(wxWindow* parent, const FetchLimitsFor& limits_for,
                          const app::JobCancels& jobs) {
    NoticePoller poller;
    poller.notice_file = data_file_path(app::get_app_data_dir(), NOTICE_FILE_NAME);
    poller.url = orvane::NOTIFIER_URL();
    poller.limits = limits_for(Resource::notice);
    poller.limits.cancel = jobs.token();
    // The poller is moved to the thread and can outlive this call, so the callback owns its poster
    // and each message instead of referring to locals.
    poller.post = [post = orvane::gui::WindowPoster<wxWindow>(parent)](std::string message) {
        post([message = std::move(message)](wxWindow& window) { show_notice(&window, message); });
    };
    start_notice_thread(std::move(poller), jobs.token());
}

}  // namespace orvane::online::gui
