// The message a second launch sends to the running instance: its absolute
// paths as UTF-8, joined by "|", with no framing of any kind.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

inline constexpr char HANDOFF_SEPARATOR = '|';
// The most the receiver reads from one connection; anything after is lost.
inline constexpr std::size_t HANDOFF_MAX_BYTES = 4096;

// A received message that is not well-formed UTF-8.
struct HandoffError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message for `args_absolute`, in their order. Nothing when a path is
// not UTF-8 (possible for raw file names outside Windows): such a launch
// sends nothing rather than a text the receiver would reject.
std::optional<std::string> build_handoff_message(const std::vector<std::string>& args_absolute);

// The path list carried by the received bytes: the text cut at every "|",
// empty pieces kept, nothing trimmed; empty when nothing was received.
// Throws HandoffError when the bytes are not strict UTF-8, which is also the
// case when the size limit cut a character in two.
std::vector<std::string> decode_handoff_message(std::string_view received);

}  // namespace orvane::app
