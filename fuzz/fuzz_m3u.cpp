// The M3U reader, under both path rules.
#include <string>
#include <vector>

#include "app/utf8.h"
#include "fuzz_check.h"
#include "player/intake.h"

namespace {

// The folder argument must be the directory part of list_path, trailing separator included,
// because entries resolved against the list are recognised by that prefix.
void check_list(std::string_view content, std::string_view list_path, std::string_view folder,
                orvane::PathStyle style) {
    const std::vector<std::string> entries = orvane::m3u_locations(content, list_path, style);

    // An upper bound, not an exact count: "a\r\nb" gives 3 for two lines, and empty content gives
    // 1.
    std::size_t lines = 1;
    for (const char c : content) lines += c == '\n' || c == '\r';
    FUZZ_CHECK(entries.size() <= lines);

    std::string rewritten;
    for (const auto& e : entries) {
        FUZZ_CHECK(!e.empty() && e.front() != '#');
        FUZZ_CHECK(orvane::is_valid_utf8(e));
        FUZZ_CHECK(e.find_first_of("\r\n") == std::string::npos);
        // Only Posix entries are held to these prefixes; under Windows the last alternative
        // accepts any entry.
        FUZZ_CHECK(e.starts_with(folder) || e.starts_with("http://") ||
                   e.starts_with("https://") || e.starts_with("ftp://") ||
                   (style == orvane::PathStyle::Posix && e.front() == '/') ||
                   style == orvane::PathStyle::Windows);
        // The checks above make this round trip fair: an entry with a line break would split in
        // two, and one starting with '#' could read as a comment.
        rewritten += e + "\r\n";
    }
    // Every location is absolute or a stream, so a list made of them reads
    // back to the same locations.
    FUZZ_CHECK(orvane::m3u_locations(rewritten, list_path, style) == entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view content = orvane::fuzz::as_text(data, size);
    check_list(content, "/música/listas/fiesta.m3u", "/música/listas/", orvane::PathStyle::Posix);
    check_list(content, "C:\\Música\\fiesta.M3U", "C:\\Música\\", orvane::PathStyle::Windows);
    return 0;
}
