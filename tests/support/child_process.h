// Permission cases: a forked child that takes on another user, so that the
// test itself keeps its own rights.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane::test {

// Runs `body` in a forked child and returns the text it returned, or the
// reason the child ended badly ("child failed: ...").
std::string in_child(const std::function<std::string()>& body);

// Runs each of `bodies` in a forked child of its own, all side by side, and
// returns their texts in order, as in_child does. Every child is forked
// from the calling thread while no other is being forked, so none starts
// with a lock that another thread of the parent held.
std::vector<std::string> in_children(const std::vector<std::function<std::string()>>& bodies);

// In a child only: as root, becomes the user "nobody" for good. Returns an
// empty text on success, otherwise why it cannot be done (the caller then
// skips), including when the test does not run as root.
std::string become_nobody();

// Whether a child's result says that it could not become another user.
inline bool skipped(const std::string& result) { return result.rfind("skip: ", 0) == 0; }

}  // namespace orvane::test
