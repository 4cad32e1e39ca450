// What a drag and drop hands the window, read as playlist locations: the
// files of a file manager's drop (a URI list) and the addresses of a
// browser's or an editor's (a URI list or plain text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::player {

// Whether the text is an http:// or https:// address, the only kind of
// address a drop adds.
bool is_web_address(std::string_view text);

// The locations of a text/uri-list (RFC 2483), in order: each local file
// URI (file:///..., file://localhost/...) as its path with the percent
// escapes decoded, each web address as written. Comments, other schemes,
// files on other hosts and files whose path holds a NUL are left out.
std::vector<std::string> dropped_uri_list(std::string_view list);

// The web addresses of dropped plain text, one a line, blanks around them
// trimmed; any other line is left out.
std::vector<std::string> dropped_text(std::string_view text);

}  // namespace orvane::player
