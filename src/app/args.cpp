/*
 * Makes paths absolute by working on their text alone; the one thing asked from outside is another
 * drive's current folder, through the caller's lookup. Each system's function picks a root that
 * ".." cannot climb above and gathers the remaining text, then `normalise_under` resolves the
 * components and joins them to that root. The Windows side first turns slashes into backslashes,
 * then tries the forms in order: share, drive, rooted, relative.
 */
#include "app/args.h"

#include <cctype>

#include "app/paths.h"

namespace orvane {

namespace {

// Empty components are dropped, so "a//b/" gives "a" and "b". The views point into `path`, which
// must outlive the result.
std::vector<std::string_view> split_components(std::string_view path, PathStyle style) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one past the end so that the last component is pushed without a separator after it.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_path_separator(path[i], style)) {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Joins `root` with the components of `rest` after dropping "." and
// resolving "..", which never climbs above the root.
std::string normalise_under(std::string root, std::string_view rest, PathStyle style,
                            bool keep_trailing) {
    // Used as a stack: ".." pops the last component, or does nothing when none is left, so
    // "../a/../b" leaves "b".
    std::vector<std::string_view> kept;
    for (auto part : split_components(rest, style)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    const char sep = path_separator(style);
    // The root must already end in a separator, because none is added before the first component.
    std::string out = std::move(root);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += sep;
        out += kept[i];
    }
    // With nothing kept, the root's own separator already ends the path.
    if (keep_trailing && !kept.empty()) out += sep;
    return out;
}

// The cast matters: a negative char passed to the C character functions is undefined behaviour.
bool is_drive_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool has_drive(std::string_view p) { return p.size() >= 2 && p[1] == ':' && is_drive_letter(p[0]); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The leading slash of `full` vanishes in the split and comes back as the root. A trailing slash
// is not kept: "/a/b/" gives "/a/b".
std::string posix_absolute(std::string_view arg, std::string_view cwd) {
    const std::string full = !arg.empty() && arg.front() == '/'
                                 ? std::string(arg)
                                 : join_path(std::string(cwd), std::string(arg), PathStyle::Posix);
    return normalise_under("/", full, PathStyle::Posix, false);
}

std::string windows_absolute(std::string_view arg_in, std::string_view cwd_in,
                             const DriveDirLookup& drive_dir) {
    std::string arg(arg_in);
    std::string cwd(cwd_in);
    // Done first, since the tests below look only for backslashes.
    for (auto& c : arg) if (c == '/') c = '\\';
    for (auto& c : cwd) if (c == '/') c = '\\';
    const bool trailing = !arg.empty() && arg.back() == '\\';

    // UNC: \\server\share\rest; server and share form the root.
    if (arg.size() >= 2 && arg[0] == '\\' && arg[1] == '\\') {
        auto parts = split_components(arg, PathStyle::Windows);
        std::string root = "\\\\";
        std::string rest;
        if (!parts.empty()) root += std::string(parts[0]) + "\\";
        if (parts.size() > 1) root += std::string(parts[1]) + "\\";
        // Server and share stay out of `rest`, so ".." cannot remove them: "\\srv\share\..\x"
        // gives "\\srv\share\x".
        for (std::size_t i = 2; i < parts.size(); ++i) rest += std::string(parts[i]) + "\\";
        std::string out = normalise_under(root, rest, PathStyle::Windows, trailing);
        // The root was built with a closing backslash; a bare "\\srv\share" typed without one
        // loses it again.
        if (parts.size() <= 2 && out.size() > 2 && out.back() == '\\' && !trailing) out.pop_back();
        return out;
    }
    if (has_drive(arg)) {
        // The drive letter keeps the case it was typed in, as the system's
        // own absolute-path function does.
        const std::string drive{arg[0], ':'};
        std::string_view rest = std::string_view(arg).substr(2);
        if (!rest.empty() && rest.front() == '\\') {
            return normalise_under(drive + "\\", rest, PathStyle::Windows, trailing);
        }
        // Drive-relative: against that drive's own current folder.
        std::string base;
        // Letters are compared without case, so "c:x" uses a working folder on "C:".
        if (has_drive(cwd) && upper(cwd[0]) == upper(drive[0])) {
            base = cwd;
        } else if (drive_dir) {
            base = drive_dir(upper(drive[0]));
            for (auto& c : base) if (c == '/') c = '\\';
        }
        // A drive without a folder of its own stands at its root, written
        // as typed.
        if (!has_drive(base) || base.size() <= 3) base = drive + "\\";
        // For "d:x" with a lookup result of "D:\Music" this gives "D:\Music\x", the drive letter
        // coming from the folder; with no lookup it gives "d:\x".
        return normalise_under(base.substr(0, 2) + "\\", base.substr(2) + "\\" + std::string(rest),
                               PathStyle::Windows, trailing);
    }
    // Rooted on the current drive (or the current share), or relative.
    std::string root;
    std::string base_rest;
    if (has_drive(cwd)) {
        root = std::string{cwd[0], ':', '\\'};
        base_rest = cwd.substr(2);
    } else if (cwd.size() >= 2 && cwd[0] == '\\' && cwd[1] == '\\') {
        // A working folder on a share splits the same way: server and share become the root, the
        // rest goes to `base_rest`.
        auto parts = split_components(cwd, PathStyle::Windows);
        root = "\\\\";
        if (!parts.empty()) root += std::string(parts[0]) + "\\";
        if (parts.size() > 1) root += std::string(parts[1]) + "\\";
        for (std::size_t i = 2; i < parts.size(); ++i) base_rest += "\\" + std::string(parts[i]);
    } else {
        root = "\\";
        base_rest = cwd;
    }
    // A rooted argument takes only the root: "\x" in "C:\a" gives "C:\x". A relative one also goes
    // through `base_rest`: "..\x" in "C:\a\b" gives "C:\a\x".
    if (!arg.empty() && arg.front() == '\\') return normalise_under(root, arg, PathStyle::Windows, trailing);
    return normalise_under(root, base_rest + "\\" + arg, PathStyle::Windows, trailing);
}

}  // namespace

// `drive_dir` plays no part under Posix rules.
std::string make_absolute(std::string_view arg, std::string_view cwd, PathStyle style,
                          const DriveDirLookup& drive_dir) {
    if (style == PathStyle::Windows) return windows_absolute(arg, cwd, drive_dir);
    return posix_absolute(arg, cwd);
}

// Order and count are kept. Every argument is treated as a path, even one that starts with a dash.
std::vector<std::string> make_args_absolute(const std::vector<std::string>& args,
                                            std::string_view cwd, PathStyle style,
                                            const DriveDirLookup& drive_dir) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const auto& a : args) out.push_back(make_absolute(a, cwd, style, drive_dir));
    return out;
}

}  // namespace orvane
