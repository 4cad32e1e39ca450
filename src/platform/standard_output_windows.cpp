// The standard streams on Windows.
#include "platform/standard_output.h"

#include <cstdio>

namespace orvane::platform {

void prepare_standard_streams() {}

// A program without a console has no standard output; the C library then
// fails the write quietly.
void write_standard_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::clearerr(stdout);
}

}  // namespace orvane::platform
