// The sign of an entry that could not be played: the list goes on as at
// any end, and its row says so for the rest of the run (until it plays).
#pragma once

#include <string>
#include <string_view>

namespace orvane::player {

// The mark after the name of a row that could not be played (alone on a
// row without a name).
inline constexpr std::string_view UNPLAYABLE_MARK = "(no se pudo reproducir)";

// The diagnostic line of an entry that could not be played, with the
// engine's own words on why.
std::string unplayable_line(std::string_view name, std::string_view reason);

}  // namespace orvane::player
