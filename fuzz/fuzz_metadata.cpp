// What the engine reports about a playing media (stream titles, tags) turned
// into the window title's text, and the test that tells a stream address
// from a local path.
#include <string>

#include "app/utf8.h"
#include "fuzz_check.h"
#include "player/intake.h"
#include "player/transport_rules.h"

using namespace orvane;
using orvane::player::metadata_text;

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void check_metadata(std::string_view now_playing, std::string_view title,
                    std::string_view artist) {
    const std::string text = metadata_text(now_playing, title, artist);
    FUZZ_CHECK(text.empty() == (now_playing.empty() && title.empty()));
    if (!now_playing.empty()) {
        FUZZ_CHECK(text.ends_with(now_playing));
    } else if (!title.empty()) {
        FUZZ_CHECK(text.ends_with(title));
        // The artist shows only beside a title.
        FUZZ_CHECK(artist.empty() || text.starts_with(artist));
    }
    if (is_valid_utf8(now_playing) && is_valid_utf8(title) && is_valid_utf8(artist)) {
        FUZZ_CHECK(is_valid_utf8(text));
    }
}

void check_stream_address(std::string_view location) {
    if (!is_stream_address(location)) return;
    const std::size_t mark = location.find("://");
    FUZZ_CHECK(mark != std::string_view::npos && mark > 0 && ascii_alpha(location[0]));
    // A scheme never holds a separator, so no local path is taken for one.
    FUZZ_CHECK(location.substr(0, mark).find_first_of("/\\") == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    const std::size_t a = bytes.find('\0');
    const std::size_t b = a == std::string_view::npos ? a : bytes.find('\0', a + 1);
    const std::string_view now_playing = bytes.substr(0, a);
    const std::string_view title =
        a == std::string_view::npos ? std::string_view{} : bytes.substr(a + 1, b - a - 1);
    const std::string_view artist =
        b == std::string_view::npos ? std::string_view{} : bytes.substr(b + 1);
    check_metadata(now_playing, title, artist);
    check_stream_address(bytes);
    return 0;
}
