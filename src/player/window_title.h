// The main window's title: the program's name alone at start, then what is
// playing after a dash.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view WINDOW_TITLE = "Orvane Media Player";

// "Orvane Media Player - {shown}", where `shown` is an entry's name or the
// playing media's metadata text; kept as it is even when empty.
inline std::string window_title(std::string_view shown) {
    std::string title(WINDOW_TITLE);
    title += " - ";
    title += shown;
    return title;
}

}  // namespace orvane
