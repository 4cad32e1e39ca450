// Paths from the command line and from a hand-off: made absolute under both
// systems' rules, and the name a playlist row shows for them.
#include <string>
#include <vector>

#include "app/args.h"
#include "fuzz_check.h"
#include "player/display_name.h"

using namespace orvane;

namespace {

// The input as NUL-separated fields: argument, working folder, and the
// current folder that another drive reports.
std::vector<std::string_view> fields(std::string_view bytes) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0; out.size() < 3;) {
        const std::size_t nul = bytes.find('\0', start);
        out.push_back(bytes.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    while (out.size() < 3) out.emplace_back();
    return out;
}

std::vector<std::string_view> components(std::string_view path, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == sep) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

void check_posix(std::string_view arg, std::string_view cwd_field) {
    // The program's working folder is always absolute.
    const std::string cwd = "/" + std::string(cwd_field);
    const std::string absolute = make_absolute(arg, cwd, PathStyle::Posix);
    FUZZ_CHECK(!absolute.empty() && absolute.front() == '/');
    if (absolute != "/") {
        const auto parts = components(std::string_view(absolute).substr(1), '/');
        for (const auto part : parts) {
            FUZZ_CHECK(!part.empty() && part != "." && part != "..");
        }
    }
    // Absolute is a fixed point, and an absolute argument ignores the folder.
    FUZZ_CHECK(make_absolute(absolute, "/elsewhere", PathStyle::Posix) == absolute);
    if (!arg.empty() && arg.front() == '/') {
        FUZZ_CHECK(make_absolute(arg, "/elsewhere", PathStyle::Posix) == absolute);
    }
}

void check_windows(std::string_view arg, std::string_view cwd, std::string_view other_drive) {
    const DriveDirLookup lookup = [&](char) { return std::string(other_drive); };
    const std::string absolute = make_absolute(arg, cwd, PathStyle::Windows, lookup);
    FUZZ_CHECK(absolute.find('/') == std::string::npos);
    FUZZ_CHECK(!absolute.empty() && (absolute.front() == '\\' || absolute[1] == ':'));
    FUZZ_CHECK(make_absolute(absolute, cwd, PathStyle::Windows, lookup) == absolute);
}

void check_display_name(std::string_view location) {
    for (const PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
        const std::string name = display_name(location, style);
        FUZZ_CHECK(name.size() <= location.size());
        FUZZ_CHECK(location.substr(location.size() - name.size()) == name);
        for (const char c : name) FUZZ_CHECK(!is_path_separator(c, style));
        // Nothing after the last separator is left out of the name.
        if (!location.empty() && !is_path_separator(location.back(), style) &&
            !(style == PathStyle::Windows && location.size() == 2 && location[1] == ':')) {
            FUZZ_CHECK(!name.empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto f = fields(orvane::fuzz::as_text(data, size));
    check_posix(f[0], f[1]);
    check_windows(f[0], f[1], f[2]);
    check_display_name(f[0]);
    return 0;
}
