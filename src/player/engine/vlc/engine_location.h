// Where the engine library and its plug-ins are looked for. One source per
// system implements it: engine_location_linux.cpp, engine_location_windows.cpp,
// engine_location_macos.cpp. ORVANE_LIBVLC in the environment names the
// library to use instead, on every system.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::player::vlc {

// Names under which the engine library is looked for, best first, given the
// executable's folder (on Windows "libvlc.dll" there comes first when it
// exists, then the installed VLC, then the loader's own search).
std::vector<std::string> engine_library_candidates(const std::string& exe_dir);
// The plug-in folder to hand to the engine, when one lies beside the
// executable (Windows, macOS) or belongs to the installed engine chosen
// (macOS); otherwise nothing, and the engine finds its own.
std::optional<std::string> engine_plugin_dir(const std::string& exe_dir);

}  // namespace orvane::player::vlc
