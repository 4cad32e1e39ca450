/*
 * Packs absolute paths into bar-joined messages on the sending side, and unpacks them on the
 * receiving side. A receiver passes each read through drop_cut_piece before
 * decode_handoff_message: a character cut in two at the limit would otherwise fail the UTF-8 check
 * and cost the whole message. The cut view points into the received bytes, which must outlive it,
 * while decoding copies every piece.
 */
#include "app/handoff.h"

#include "app/utf8.h"

namespace orvane::app {

std::optional<std::string> build_handoff_message(const std::vector<std::string>& args_absolute) {
    std::string message;
    for (std::size_t i = 0; i < args_absolute.size(); ++i) {
        if (!is_valid_utf8(args_absolute[i])) return std::nullopt;
        if (i > 0) message += HANDOFF_SEPARATOR;
        message += args_absolute[i];
    }
    return message;
}

std::optional<std::vector<std::string>> build_handoff_messages(
    const std::vector<std::string>& args_absolute) {
    std::vector<std::string> messages;
    std::string current;
    for (const std::string& path : args_absolute) {
        if (!is_valid_utf8(path)) return std::nullopt;
        // Room for the bar before it, in any message.
        if (path.size() + 1 >= HANDOFF_MAX_BYTES) continue;
        const bool has_path = !current.empty() && current != std::string(1, HANDOFF_SEPARATOR);
        // The 1 is the joining bar. With 4000 bytes gathered, a 94-byte path still fits (4095),
        // but a 95-byte one reaches 4096 and starts a new message.
        if (has_path && current.size() + 1 + path.size() >= HANDOFF_MAX_BYTES) {
            messages.push_back(std::move(current));
            // A moved-from string has no specified content, and the tests below rely on it being
            // empty.
            current.clear();
        }
        // Every message after the first begins with a bar: an empty first
        // piece, which names nothing, marks it as going on from the one
        // before.
        if (!current.empty() || !messages.empty()) current += HANDOFF_SEPARATOR;
        current += path;
    }
    if (!current.empty()) messages.push_back(std::move(current));
    return messages;
}

bool continues_handoff(std::string_view received) {
    return !received.empty() && received.front() == HANDOFF_SEPARATOR;
}

std::string_view drop_cut_piece(std::string_view received, bool& cut) {
    cut = received.size() >= HANDOFF_MAX_BYTES;
    if (!cut) return received;
    // A full read of "/a|/tm" keeps "/a"; without a bar nothing is kept.
    const std::size_t bar = received.rfind(HANDOFF_SEPARATOR);
    return bar == std::string_view::npos ? std::string_view() : received.substr(0, bar);
}

bool is_sent_path(std::string_view piece, PathStyle style) {
    if (style == PathStyle::Posix) return !piece.empty() && piece[0] == '/';
    const auto sep = [&](std::size_t i) { return is_path_separator(piece[i], style); };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The slash is required: "C:x" and a bare "C:" are relative to the drive's current folder.
    if (piece.size() >= 3 && letter(piece[0]) && piece[1] == ':' && sep(2)) return true;
    return piece.size() >= 2 && sep(0) && sep(1);
}

std::vector<std::string> decode_handoff_message(std::string_view received, PathStyle style) {
    if (!is_valid_utf8(received)) throw HandoffError("el mensaje recibido no es UTF-8 válido");
    std::vector<std::string> paths;
    if (received.empty()) return paths;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = received.find(HANDOFF_SEPARATOR, start);
        const std::size_t end = bar == std::string_view::npos ? received.size() : bar;
        const std::string_view piece = received.substr(start, end - start);
        if (!piece.empty() && !is_sent_path(piece, style)) {
            throw HandoffError("el mensaje recibido no es una entrega: una parte no es una ruta absoluta");
        }
        paths.emplace_back(piece);
        if (bar == std::string_view::npos) return paths;
        // After a trailing bar, start equals the size, and one more round adds the final empty
        // piece: "/a|" gives "/a" and "".
        start = bar + 1;
    }
}

}  // namespace orvane::app
