// The public station directory's background job: one fetch of the list and
// its parse, ending in one result handed to the caller with its data.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/service/fetch_limits.h"
#include "online/service/http_client.h"
#include "radio/station.h"

namespace orvane::radio {

struct PublicDirectoryJob {
    std::string url;  // the directory resource
    online::FetchLimits limits = online::fetch_limits(online::Resource::public_list);
    online::TextFetch fetch = online::fetch_text;
};

// How one request ended: the stations of the list (none when it held no
// accepted pair), or the description of the failure, or that the request
// was cancelled through its limits' token.
struct PublicDirectoryResult {
    std::vector<Station> stations;
    std::optional<std::string> error;
    bool cancelled = false;
};

// Fetches and parses on the caller's thread. No failure leaves it: any
// failure of the fetch or of the text becomes the result's error.
PublicDirectoryResult fetch_public_directory(const PublicDirectoryJob& job);

// The same on a detached task of its own; `done` is called once, on that
// task, and must not touch a window (it posts the result on).
void start_public_directory_fetch(PublicDirectoryJob job,
                                  std::function<void(PublicDirectoryResult)> done);

}  // namespace orvane::radio
