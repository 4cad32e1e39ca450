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

// True when something exists at the path; a link whose target is missing
// counts as absent.
inline bool exists_at(const std::string& utf8) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::status(to_path(utf8), ec));
}

}  // namespace orvane
