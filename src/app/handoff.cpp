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

std::vector<std::string> decode_handoff_message(std::string_view received) {
    if (!is_valid_utf8(received)) throw HandoffError("el mensaje recibido no es UTF-8 válido");
    std::vector<std::string> paths;
    if (received.empty()) return paths;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = received.find(HANDOFF_SEPARATOR, start);
        if (bar == std::string_view::npos) {
            paths.emplace_back(received.substr(start));
            return paths;
        }
        paths.emplace_back(received.substr(start, bar - start));
        start = bar + 1;
    }
}

}  // namespace orvane::app
