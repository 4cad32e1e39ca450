// The words of the failure being handled, written once for every catch
// that reports what it caught.
#pragma once

#include <string>

namespace orvane::app {

// The text of the failure being handled: the exception's own description,
// or "error desconocido" for a throw that is no std::exception. Call only
// from inside a catch block.
std::string failure_text();

}  // namespace orvane::app
