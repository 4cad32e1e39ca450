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

}  // namespace orvane
