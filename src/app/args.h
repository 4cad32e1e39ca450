// The absolute forms of the command-line arguments.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/path_style.h"

namespace orvane {

// The current folder of another drive, as Windows keeps it per drive
// ("D:" -> "D:\\Music"); empty when unknown.
using DriveDirLookup = std::function<std::string(char drive_letter)>;

// `arg` made absolute against `cwd` and normalised lexically as the
// platform's absolute-path function does: repeated separators merged, "."
// dropped, ".." resolved against the component before it. Under Windows
// rules every slash becomes a backslash and a drive-relative form ("D:x")
// takes the current folder of that drive. The empty text gives `cwd`.
std::string make_absolute(std::string_view arg, std::string_view cwd, PathStyle style,
                          const DriveDirLookup& drive_dir = {});

std::vector<std::string> make_args_absolute(const std::vector<std::string>& args,
                                            std::string_view cwd, PathStyle style,
                                            const DriveDirLookup& drive_dir = {});

}  // namespace orvane
