// The public station directory: the server's text list of stations and the
// search over their names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "radio/station.h"

namespace orvane::radio {

// The stations of the server's list, in order, duplicates kept. The text is
// split at LF only; each piece is trimmed of white space (the Unicode set
// plus U+001C..U+001F) and blank pieces are dropped. The rest pair up at
// fixed positions (0,1), (2,3), ...: a pair is a station when its first
// line ends with ":" and its second begins with "http://" or "https://";
// otherwise both lines go and the pairing does not realign. The name loses
// every colon at its end. A byte-order mark stays part of the first line.
std::vector<Station> parse_public_list(std::string_view text);

// `text` under the full Unicode lower-case mapping (one character may
// become several), locale-independent.
std::string unicode_lower(std::string_view text);

// Every station's name lower-cased, computed once per list so that a search
// costs a scan and nothing more.
std::vector<std::string> lowered_names(const std::vector<Station>& stations);

// Positions, in order, of the names that contain `query` lower-cased (not
// trimmed); every position when the query is empty.
std::vector<std::size_t> filter_names(const std::vector<std::string>& lowered,
                                      std::string_view query);

}  // namespace orvane::radio
