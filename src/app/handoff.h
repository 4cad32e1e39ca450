// The message a second launch sends to the running instance: its absolute
// paths as UTF-8, joined by "|", with no framing of any kind.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/path_style.h"

namespace orvane::app {

inline constexpr char HANDOFF_SEPARATOR = '|';
// The most the receiver reads from one connection; anything after is lost.
inline constexpr std::size_t HANDOFF_MAX_BYTES = 4096;

// What the running instance writes back to a sender it refuses (another
// user's launch, or one it cannot name), so that the launch knows it was
// not taken. A sender that is taken is answered with nothing.
inline constexpr std::string_view HANDOFF_REFUSED_REPLY = "ORVANE-RECHAZADO\n";

// A received message that is not a hand-off: not well-formed UTF-8, or a
// piece that no launch could have sent.
struct HandoffError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message for `args_absolute`, in their order. Nothing when a path is
// not UTF-8 (possible for raw file names outside Windows): such a launch
// sends nothing rather than a text the receiver would reject.
std::optional<std::string> build_handoff_message(const std::vector<std::string>& args_absolute);

// The messages that carry `args_absolute`, in their order: one message as
// above when it fits, else as few as carry them all, each of whole paths and
// shorter than the size limit (a read that fills the limit is taken as cut,
// see drop_cut_piece). Every message after the first begins with "|" (an
// empty piece, which names nothing and so reads the same to any receiver):
// the instance takes it as going on from the message before. A path too
// long for any message is left out. Nothing when a
// path is not UTF-8, as above; no message when the list is empty.
std::optional<std::vector<std::string>> build_handoff_messages(const std::vector<std::string>& args_absolute);

// True for a message that goes on from the one before (see above).
bool continues_handoff(std::string_view received);

// What may be taken in of one read. A read that filled the size limit may
// have cut the message, and a cut piece names something nobody chose (cut
// to "/tmp", say, a whole shared folder): its last piece is left out, and
// the rest goes on to decoding. `cut` tells whether a piece was left out.
std::string_view drop_cut_piece(std::string_view received, bool& cut);

// True when `piece` is a path as a launch sends it: absolute under the
// system's rules: "/..." elsewhere; on Windows a drive and its root
// ("C:\...") or a network share ("\\server\..."), either slash.
bool is_sent_path(std::string_view piece, PathStyle style = native_path_style());

// The path list carried by the received bytes: the text cut at every "|",
// empty pieces kept, nothing trimmed; empty when nothing was received.
// Throws HandoffError when the bytes are not strict UTF-8 (also the case
// when the size limit cut a character in two), and when a non-empty piece is
// not a sent path: a launch sends only absolute paths, so such a message
// (an HTTP request line, say) came from something else. Empty pieces are
// kept; they name nothing and are dropped later.
std::vector<std::string> decode_handoff_message(std::string_view received,
                                                PathStyle style = native_path_style());

}  // namespace orvane::app
