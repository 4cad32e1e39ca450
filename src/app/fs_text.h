// Conversions between UTF-8 texts and std::filesystem paths, which hold
// UTF-16 on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace orvane {

inline std::filesystem::path to_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string from_path(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// The name of a folder's entry, from a path its folder listing made: the
// listing puts the system's own separator before the name, so the name is
// cut off the path's text instead of splitting the whole path into parts
// (which cost a walk of a large tree a tenth of its time).
inline std::string listed_name(const std::filesystem::path& p) {
    const auto& native = p.native();
    const auto cut = native.rfind(std::filesystem::path::preferred_separator);
    const auto start = cut == std::filesystem::path::string_type::npos ? 0 : cut + 1;
#ifdef _WIN32
    return from_path(std::filesystem::path(native.substr(start)));  // UTF-16 there
#else
    return native.substr(start);
#endif
}

// True when something exists at the path; a link whose target is missing
// counts as absent.
inline bool exists_at(const std::string& utf8) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::status(to_path(utf8), ec));
}

// True when the path names a regular file, or a link to one.
inline bool regular_file_at(const std::string& utf8) {
    std::error_code ec;
    return std::filesystem::is_regular_file(to_path(utf8), ec);
}

}  // namespace orvane
