// The notice poller: fetches the server's notice text over and over and
// hands each new one to the GUI, after storing it in "last_notice.txt".
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "online/notice_rules.h"
#include "online/service/fetch_limits.h"
#include "online/service/http_client.h"

namespace orvane::online {

struct NoticePoller {
    std::string notice_file;  // full path of "last_notice.txt"
    std::string url;          // the notice resource
    FetchLimits limits = fetch_limits(Resource::notice);
    TextFetch fetch = fetch_text;
    // Receives each new notice on the poller's thread; the GUI posts it on.
    std::function<void(std::string)> post;
    // Rest after each attempt, counted from its end.
    std::chrono::milliseconds pause = std::chrono::seconds(60);
    LineEnd line_end = native_line_end;
};

// One attempt: fetch, compare with the stored copy, and when the text is
// new write it there and only then pass it to `post`. Any failure ends the
// attempt with the line "Error escaneando notas: {e}" on standard output.
void notice_attempt(const NoticePoller& poller);

// Attempts without end, the first at once, each followed by the pause. The
// program never stops it; `stop` lets a test end it between attempts.
void notice_thread(const NoticePoller& poller, std::stop_token stop = {});

// Runs notice_thread on a detached thread of its own and returns at once.
void start_notice_thread(NoticePoller poller);

}  // namespace orvane::online
