// The one way the program saves a whole file ("radios.json",
// "last_notice.txt"): a new file beside it renamed over it where the folder
// allows, a flushed rewrite in place where only the file may be written.
#pragma once

#include <string>
#include <string_view>

namespace orvane::app {

// Makes `bytes` the whole content of the file at `path`:
// - a link at `path` is followed: the file it points at gets the content and
//   the link stays;
// - an existing file that this user may not write stays as it is;
// - otherwise "{file}.new" is created beside the file, exclusively and never
//   through a link (a leftover one is removed first), with the file's mode,
//   written, flushed and renamed over it, so that an interruption leaves the
//   old content or the new;
// - where the folder refuses that (no write access to it, a sticky folder)
//   but the file may be written, the file is rewritten in place, flushed.
// Throws platform::SystemError whose what() is "{file}: {system's reason}";
// the file is then as it was, and no new file is left behind.
void save_file(const std::string& path, std::string_view bytes);

}  // namespace orvane::app
