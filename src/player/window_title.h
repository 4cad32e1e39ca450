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

// What a window title shows after the dash (window_title's `shown`); empty
// for the bare title.
inline std::string_view title_shown(std::string_view title) {
    if (title.size() < WINDOW_TITLE.size() + 3 || title.substr(0, WINDOW_TITLE.size()) != WINDOW_TITLE ||
        title.substr(WINDOW_TITLE.size(), 3) != " - ") {
        return {};
    }
    return title.substr(WINDOW_TITLE.size() + 3);
}

}  // namespace orvane
