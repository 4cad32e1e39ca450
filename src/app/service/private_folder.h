// Folders of the program's own in a shared place (the temporary folder):
// the downloaded installer's, the paused picture's.
#pragma once

#include <string>

namespace orvane::app {

// Makes a new folder inside `parent` that only this user can enter, under a
// fresh random name that starts with `prefix`: on POSIX systems mkdtemp,
// which creates it with mode 0700 in one step, so nobody else ever finds it
// open; never one that already exists. Throws std::runtime_error with the
// reason.
std::string make_private_folder(const std::string& parent, const std::string& prefix);

}  // namespace orvane::app
