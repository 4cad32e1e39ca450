// The one HTTP client of the program: plain GETs of the server's resources
// and of the installer. Runs on the caller's thread; callers run it on
// background tasks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvane::online {

// What went wrong with a fetch, for callers that treat some kinds apart.
enum class FetchFailure {
    no_connection,          // not resolved, refused, no secure channel
    timed_out,              // a wait for data, connecting or the whole fetch
    untrusted_certificate,  // the server's certificate failed the check
    http_status,            // a final status outside 200-299
    transfer_cut,           // the connection broke off mid-reply
    not_utf8,               // a text resource that is not strict UTF-8
    address_not_allowed,    // a scheme (or a redirect) this client refuses
    too_large,              // the body passes the resource's size cap
    cancelled,              // the caller asked for the fetch to stop
    other,
};

// Any failure of a fetch; what() is a Spanish description of it, followed
// by the library's own detail where that says more.
struct FetchError : std::runtime_error {
    FetchError(FetchFailure failure, const std::string& what)
        : std::runtime_error(what), kind(failure) {}
    FetchFailure kind;
};

// Limits of one fetch.
struct FetchLimits {
    // Connecting, and each wait for data: from the moment the request goes
    // out and again from every arrival of bytes.
    std::chrono::seconds stall{15};
    // The whole fetch, from its start to the last byte; zero: none.
    std::chrono::milliseconds deadline{0};
    // The body's size in bytes; zero: none. A longer announced length fails
    // as soon as the head is in.
    std::uint64_t max_bytes = 0;
    // Stops the fetch (within about a second) once a stop is requested.
    std::stop_token cancel;
};

// GET with libcurl's defaults. Redirects are followed, and only http and
// https are allowed for the first request and every redirect; a fetch that
// starts on https may only be redirected to https. The server's
// certificate is checked against the system's store or, when ORVANE_CA_FILE
// names a PEM bundle, against that bundle alone; the check is never off.
// The system's proxy settings apply. A status outside 200-299, a broken
// transfer, a time-out, a body over the cap and a body that is not strict
// UTF-8 throw FetchError.
std::string fetch_text(const std::string& url, const FetchLimits& limits);

// Streams the body: `on_length` once, before any data, with the announced
// Content-Length (nothing when none is announced); then `on_data` for each
// block as it arrives. Same checks as fetch_text except UTF-8; a body
// shorter than announced throws FetchError too. An exception thrown by a
// callback stops the transfer and comes out of download unchanged.
void download(const std::string& url, const FetchLimits& limits,
              const std::function<void(std::optional<std::uint64_t>)>& on_length,
              const std::function<void(std::string_view)>& on_data);

// The two fetches as values. The background jobs take them as parameters,
// with the functions above as defaults, so a test can stand in its own.
using TextFetch = std::function<std::string(const std::string& url, const FetchLimits& limits)>;
using StreamFetch = std::function<void(const std::string& url, const FetchLimits& limits,
                                       const std::function<void(std::optional<std::uint64_t>)>& on_length,
                                       const std::function<void(std::string_view)>& on_data)>;

}  // namespace orvane::online
