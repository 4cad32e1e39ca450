// Permission cases: a forked child that takes on another user, so that the
// test itself keeps its own rights.
#pragma once

#include <functional>
#include <string>

namespace orvane::test {

// Runs `body` in a forked child and returns the text it returned, or the
// reason the child ended badly ("child failed: ...").
std::string in_child(const std::function<std::string()>& body);

// In a child only: as root, becomes the user "nobody" for good. Returns an
// empty text on success, otherwise why it cannot be done (the caller then
// skips), including when the test does not run as root.
std::string become_nobody();

// Whether a child's result says that it could not become another user.
inline bool skipped(const std::string& result) { return result.rfind("skip: ", 0) == 0; }

}  // namespace orvane::test
