// The per-user folder that holds "radios.json" and "last_notice.txt".
#pragma once

#include <string>

namespace orvane::app {

// Works the folder out afresh on every call and creates it when nothing is
// there. When it cannot be created, writes the diagnostic line and returns
// the current working directory instead; never throws.
std::string get_app_data_dir();

}  // namespace orvane::app
