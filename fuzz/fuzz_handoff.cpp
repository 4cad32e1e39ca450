// The hand-off message between a second launch and the running instance:
// decoding what arrives on the port, and building what is sent.
#include <string>
#include <vector>

#include "app/handoff.h"
#include "app/utf8.h"
#include "fuzz_check.h"

using namespace orvane::app;

namespace {

// True when some non-empty piece between bars is not a path a launch sends.
bool has_foreign_piece(std::string_view text) {
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find(HANDOFF_SEPARATOR, start);
        const std::string_view piece =
            text.substr(start, bar == std::string_view::npos ? bar : bar - start);
        if (!piece.empty() && !is_sent_path(piece)) return true;
        if (bar == std::string_view::npos) return false;
        start = bar + 1;
    }
}

// What the receiver does with the bytes of one connection.
void check_received(std::string_view bytes) {
    const std::string_view received = bytes.substr(0, HANDOFF_MAX_BYTES);
    std::vector<std::string> paths;
    try {
        paths = decode_handoff_message(received);
    } catch (const HandoffError&) {
        FUZZ_CHECK(!orvane::is_valid_utf8(received) || has_foreign_piece(received));
        return;
    }
    FUZZ_CHECK(orvane::is_valid_utf8(received) && !has_foreign_piece(received));
    if (received.empty()) {
        FUZZ_CHECK(paths.empty());
        return;
    }
    std::size_t bars = 0;
    for (const char c : received) bars += c == HANDOFF_SEPARATOR;
    FUZZ_CHECK(paths.size() == bars + 1);
    for (const auto& p : paths) {
        FUZZ_CHECK(p.find(HANDOFF_SEPARATOR) == std::string::npos);
        FUZZ_CHECK(orvane::is_valid_utf8(p));
    }
    // Nothing is lost or added: the pieces joined again are the message.
    FUZZ_CHECK(build_handoff_message(paths) == std::string(received));
}

// What a second launch sends for its paths (here the input cut at NUL,
// which no path can hold).
void check_sent(std::string_view bytes) {
    std::vector<std::string> args;
    for (std::size_t start = 0;;) {
        const std::size_t nul = bytes.find('\0', start);
        args.emplace_back(bytes.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    bool all_utf8 = true;
    bool any_bar = false;
    for (const auto& a : args) {
        all_utf8 = all_utf8 && orvane::is_valid_utf8(a);
        any_bar = any_bar || a.find(HANDOFF_SEPARATOR) != std::string::npos;
    }
    const auto message = build_handoff_message(args);
    FUZZ_CHECK(message.has_value() == all_utf8);
    if (!message) return;
    if (has_foreign_piece(*message)) {
        bool refused = false;
        try {
            decode_handoff_message(*message);
        } catch (const HandoffError&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
        return;
    }
    // The running instance gets exactly the launch's paths back; a single
    // empty path is the one list the format cannot tell from no paths.
    const auto decoded = decode_handoff_message(*message);
    if (!any_bar && !(args.size() == 1 && args[0].empty())) FUZZ_CHECK(decoded == args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    check_received(bytes);
    check_sent(bytes);
    return 0;
}
