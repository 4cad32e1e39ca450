/*
 * Joins fixed Spanish wording with the name and the reason, both copied in unchanged.
 */
#include "player/unplayable_entry.h"

namespace orvane::player {

std::string unplayable_line(std::string_view name, std::string_view reason) {
    std::string line = "No se pudo reproducir ";
    line += name;
    line += ": ";
    line += reason;
    return line;
}

}  // namespace orvane::player
