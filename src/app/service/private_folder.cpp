#include "app/service/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

#include "app/fs_text.h"

namespace orvane::app {

namespace {

#ifdef _WIN32
std::string random_suffix() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string out;
    for (int i = 0; i < 16; ++i) out += "0123456789abcdef"[nibble(rd)];
    return out;
}
#endif

}  // namespace

std::string make_private_folder(const std::string& parent, const std::string& prefix) {
    namespace fs = std::filesystem;
#ifdef _WIN32
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = to_path(parent) / (prefix + random_suffix());
        std::error_code ec;
        // create_directory is false for any name that exists already (a
        // planted folder or link among them), so the folder is always new.
        if (!fs::create_directory(dir, ec)) {
            if (ec) {
                throw std::runtime_error("no se pudo crear una carpeta en " + parent + ": " +
                                         ec.message());
            }
            continue;
        }
        return from_path(dir);
    }
    throw std::runtime_error("no se pudo crear una carpeta nueva en " + parent);
#else
    std::string pattern = from_path(to_path(parent) / (prefix + "XXXXXX"));
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("no se pudo crear una carpeta en " + parent + ": " +
                                 std::generic_category().message(errno));
    }
    return std::string(name.data());
#endif
}

}  // namespace orvane::app
