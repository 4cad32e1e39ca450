/*
 * Rethrows the current exception to learn its type; with none, `throw` calls std::terminate.
 */
#include "app/failure_text.h"

#include <exception>

namespace orvane::app {

std::string failure_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "error desconocido";
    }
}

}  // namespace orvane::app
