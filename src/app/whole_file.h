// The one way the program reads a file whole (M3U lists, "radios.json",
// "last_notice.txt"). Saving a file whole is app/service/file_save.h.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace orvane {

// Why a file could not be read; what() gives the reason in words.
struct FileReadError : std::runtime_error {
    enum class Kind {
        missing,      // nothing at the path, or a link to nothing
        not_regular,  // a folder, a FIFO, a device, or a link to one
        too_large,    // larger than the reader's limit
        failed,       // the system refused to open or read it
    };
    FileReadError(Kind k, const std::string& reason) : std::runtime_error(reason), kind(k) {}
    Kind kind;
};

// The bytes of the regular file at `path` (links followed). Opened without
// waiting, so that a FIFO put in a file's place is refused rather than
// hanging the reader; a file larger than `max_bytes`, or grown past it while
// it is read, is refused too. Throws FileReadError.
std::string read_whole_file(const std::string& path,
                            std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

}  // namespace orvane
