// The name a playlist row shows for a location.
#pragma once

#include <string>
#include <string_view>

#include "app/path_style.h"

namespace orvane {

// The text after the location's last separator (under Windows rules the
// backslash and the slash, and a leading drive such as "C:" is not part of
// the name; elsewhere the slash). Empty when the location ends in one.
std::string display_name(std::string_view location, PathStyle style = native_path_style());

}  // namespace orvane
