// The one HTTP client of the program: plain GETs of the server's resources
// and of the installer. Runs on the caller's thread; callers run it on
// background tasks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane::online {

// Any failure of a fetch; what() is a readable description of it.
struct FetchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// GET with libcurl's defaults. Redirects are followed, and only http and
// https are allowed for the first request and every redirect. The server's
// certificate is checked against the system's store or, when ORVANE_CA_FILE
// names a PEM bundle, against that bundle alone; the check is never off.
// The system's proxy settings apply. `stall_timeout` limits connecting and
// each wait for data. A status outside 200-299, a broken transfer, a stall
// and a body that is not strict UTF-8 throw FetchError.
std::string fetch_text(const std::string& url, std::chrono::seconds stall_timeout);

// Streams the body: `on_length` once, before any data, with the announced
// Content-Length (nothing when none is announced); then `on_data` for each
// block as it arrives. Same checks as fetch_text except UTF-8; a body
// shorter than announced throws FetchError too. An exception thrown by a
// callback stops the transfer and comes out of download unchanged.
void download(const std::string& url, std::chrono::seconds stall_timeout,
              const std::function<void(std::optional<std::uint64_t>)>& on_length,
              const std::function<void(std::string_view)>& on_data);

}  // namespace orvane::online
