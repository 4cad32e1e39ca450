// The process's standard streams, as the diagnostic output uses them.
// One source per system: standard_output_posix.cpp, standard_output_windows.cpp.
#pragma once

#include <string_view>

namespace orvane::platform {

// Readies the standard streams before the first line is written: on POSIX
// systems a standard descriptor the starter left closed is opened on
// /dev/null (so that no file opened later takes its number and receives
// the output), and a reader that goes away ends a write with an error
// instead of the process (SIGPIPE ignored). Nothing to do on Windows.
void prepare_standard_streams();

// Writes `text` to the standard output: the whole of it, or as much as the
// reader takes. Waits on a slow reader (an output left non-blocking
// included); a reader that has gone, a closed output or a program without
// a console (Windows) ends the attempt quietly.
void write_standard_output(std::string_view text);

}  // namespace orvane::platform
