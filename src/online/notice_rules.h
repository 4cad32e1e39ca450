// Rules of the remote notice: how a fetched text and the stored copy
// "last_notice.txt" are cleaned, compared and written.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/line_end.h"

namespace orvane::online {

// A stored copy that cannot be taken as a notice text.
struct NoticeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `text` with every CR LF, lone CR and lone LF turned into one LF.
std::string normalise_line_ends(std::string_view text);

// The notice a fetched body carries (already checked as UTF-8): line ends
// made LF, then the Unicode white space at both ends removed. Empty means
// there is no notice.
std::string notice_text(std::string_view body);

// The notice text held by the stored copy's raw content, cleaned the same
// way as a fetched one so that an unchanged notice compares equal whatever
// line ends the file was written with. Throws NoticeError when the content
// is not valid UTF-8.
std::string stored_notice_text(std::string_view content);

// What to write to the stored copy for `notice` (a result of notice_text):
// its lines ended with `line_end`, no byte-order mark, nothing after it.
std::string notice_file_content(std::string_view notice, LineEnd line_end);

// What the notice box shows of `notice` (valid UTF-8): its line ends made
// LF, and every C0 control but LF and tab dropped, with the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
// which would turn the text around the box's own words. The stored copy
// keeps the text as fetched.
std::string notice_display_text(std::string_view notice);

// The decision of one attempt. `read_stored` gives the stored copy's raw
// content, or nothing when there is no file; it is called only when the
// fetched text is a notice, so an empty notice never touches the file.
// Returns the notice to store and show, or nothing when there is none or it
// equals the stored one. Lets the failures of `read_stored` and
// stored_notice_text through.
std::optional<std::string> notice_to_show(
    std::string_view body, const std::function<std::optional<std::string>()>& read_stored);

}  // namespace orvane::online
