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

// Attempts until `stop` is asked to stop, the first at once, each followed
// by the pause, which a stop cuts short; the window that started the poller
// stops it when it goes.
void notice_thread(const NoticePoller& poller, std::stop_token stop = {});

// Runs notice_thread on a detached task of its own and returns at once;
// it ends at the first attempt after `stop` is asked to stop.
void start_notice_thread(NoticePoller poller, std::stop_token stop = {});

}  // namespace orvane::online
