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
// - otherwise a new file "{file}.new-{random}" is created beside the file,
//   exclusively and never through a link, with the file's mode, written,
//   flushed and renamed over it, so that an interruption leaves the old
//   content or the new. Its name is its own: another save running at the
//   same time, or something left at any name, never meets it, and no save
//   removes a file it did not make;
// - where the folder refuses that (no write access to it, a sticky folder)
//   but the file may be written, the file is rewritten in place, flushed.
//   When `recovery_copy` is named, the bytes are first written there and
//   flushed (a new file, or the one there rewritten in place), so that a
//   rewrite torn by an interruption can be recovered from it; if it cannot
//   be written the file is not touched. After a save by the new file the
//   copy, which is then stale, is removed.
// Throws platform::SystemError whose what() is "{file}: {system's reason}"
// (the copy's path when the copy failed); the file is then as it was, and
// no new file is left behind.
void save_file(const std::string& path, std::string_view bytes,
               const std::string& recovery_copy = {});

}  // namespace orvane::app
