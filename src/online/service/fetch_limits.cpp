#include "online/service/fetch_limits.h"

namespace orvane::online {

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

FetchLimits limits(std::chrono::seconds stall, std::chrono::milliseconds deadline,
                   std::uint64_t max_bytes) {
    FetchLimits out;
    out.stall = stall;
    out.deadline = deadline;
    out.max_bytes = max_bytes;
    return out;
}

}  // namespace

// The texts are small, so each gets a deadline a little above its time-out
// on a single wait: a server that trickles a byte at a time cannot hold the
// window (the manual update check waits on the GUI thread) or the
// "Cargando radios públicas" dialog for long. The installer has no
// deadline of its own, since its size and the line vary; its progress
// dialog can be cancelled instead.
FetchLimits fetch_limits(Resource resource) {
    switch (resource) {
        case Resource::update_descriptor:
            return limits(10s, 15s, 8 * KiB);
        case Resource::installer_signature:
            return limits(10s, 15s, 8 * KiB);
        case Resource::installer:
            return limits(60s, 0ms, 1024 * MiB);
        case Resource::public_list:
            return limits(15s, 30s, 8 * MiB);
        case Resource::notice:
            return limits(15s, 20s, 64 * KiB);
    }
    return {};
}

}  // namespace orvane::online
