// The public station list: its parsing, and the name search over it.
#include <algorithm>
#include <string>
#include <vector>

#include "app/utf8.h"
#include "fuzz_check.h"
#include "radio/public_list.h"

using namespace orvane::radio;

namespace {

// The list in the server's own layout.
std::string list_text(const std::vector<Station>& stations) {
    std::string text;
    for (const auto& s : stations) text += s.name + ":\n" + s.url + "\n";
    return text;
}

void check_list(std::string_view text, const std::vector<Station>& stations) {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    FUZZ_CHECK(stations.size() * 2 <= lines);
    for (const auto& s : stations) {
        FUZZ_CHECK(s.url.starts_with("http://") || s.url.starts_with("https://"));
        FUZZ_CHECK(!s.name.ends_with(':'));
        FUZZ_CHECK(s.name.find('\n') == std::string::npos);
        FUZZ_CHECK(s.url.find('\n') == std::string::npos);
        FUZZ_CHECK(text.find(s.url) != std::string_view::npos);
        if (orvane::is_valid_utf8(text)) {
            FUZZ_CHECK(orvane::is_valid_utf8(s.name) && orvane::is_valid_utf8(s.url));
        }
    }
    // Written out again in the server's layout, the same stations come back.
    FUZZ_CHECK(parse_public_list(list_text(stations)) == stations);
}

void check_search(const std::vector<Station>& stations, std::string_view query) {
    const std::vector<std::string> lowered = lowered_names(stations);
    FUZZ_CHECK(lowered.size() == stations.size());
    for (const auto& l : lowered) {
        FUZZ_CHECK(orvane::is_valid_utf8(l));
        FUZZ_CHECK(unicode_lower(l) == l);
    }

    const std::vector<std::size_t> all = filter_names(lowered, "");
    FUZZ_CHECK(all.size() == stations.size());
    for (std::size_t i = 0; i < all.size(); ++i) FUZZ_CHECK(all[i] == i);

    const std::vector<std::size_t> found = filter_names(lowered, query);
    const std::string needle = unicode_lower(query);
    FUZZ_CHECK(orvane::is_valid_utf8(needle));
    std::size_t next = 0;  // every position once, in order
    for (const std::size_t i : found) {
        FUZZ_CHECK(i < lowered.size() && i >= next);
        next = i + 1;
        FUZZ_CHECK(lowered[i].find(needle) != std::string::npos);
    }
    // A station is always found by its own name, in any letter case.
    for (std::size_t i = 0; i < stations.size() && i < 8; ++i) {
        const auto by_name = filter_names(lowered, stations[i].name);
        FUZZ_CHECK(std::find(by_name.begin(), by_name.end(), i) != by_name.end());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    // The list comes first; what follows a NUL is the search field's text.
    const std::size_t nul = bytes.find('\0');
    const std::string_view text = bytes.substr(0, nul);
    const std::string_view query = nul == std::string_view::npos ? "" : bytes.substr(nul + 1);

    const std::vector<Station> stations = parse_public_list(text);
    check_list(text, stations);
    // The fetch only hands over strict UTF-8; the search field gives UTF-8.
    if (orvane::is_valid_utf8(text) && orvane::is_valid_utf8(query)) check_search(stations, query);
    return 0;
}
