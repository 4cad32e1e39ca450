/*
 * Joins parent and prefix into the start of a path, lets the platform layer create the folder, and
 * words both kinds of failure as std::runtime_error.
 */
#include "app/service/private_folder.h"

#include <stdexcept>

#include "app/fs_text.h"
#include "platform/private_files.h"

namespace orvane::app {

std::string make_private_folder(const std::string& parent, const std::string& prefix) {
    const std::string start = from_path(to_path(parent) / prefix);
    std::optional<std::string> made;
    try {
        made = platform::make_private_dir(start);
    } catch (const platform::SystemError& e) {
        throw std::runtime_error("no se pudo crear una carpeta en " + parent + ": " + e.what());
    }
    // An empty result carries no system reason, so this message names only the parent.
    if (!made) throw std::runtime_error("no se pudo crear una carpeta nueva en " + parent);
    return *made;
}

}  // namespace orvane::app
