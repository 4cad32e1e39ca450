// The server's notices as the main window receives them: the poller's job
// started, and each new notice shown in the notice box.
#pragma once

#include "app/service/job_runner.h"
#include "online/service/fetch_limits.h"

class wxWindow;

namespace orvane::online::gui {

// Starts the notice poller under `limits_for`'s notice limits, remembering
// the last notice shown in the data folder's NOTICE_FILE_NAME; it stops
// with `jobs`. Each new notice is shown over `parent` while it lives.
void start_server_notices(wxWindow* parent, const FetchLimitsFor& limits_for,
                          const app::JobCancels& jobs);

}  // namespace orvane::online::gui
