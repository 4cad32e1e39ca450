#include "app/gui/toolkit_language.h"

#ifdef __WXGTK__
#include <clocale>

#include "platform/platform.h"
#endif

namespace orvane::gui {

void use_spanish_toolkit_messages() {
#ifdef __WXGTK__
    // Spanish first (its own formats for the few messages that carry
    // any), then the UTF-8 locales every glibc system has.
    static const char* const locales[] = {"es_ES.UTF-8", "es_ES.utf8", "es_MX.UTF-8", "es_US.UTF-8",
                                          "C.UTF-8",     "C.utf8"};
    for (const char* name : locales) {
        if (std::setlocale(LC_MESSAGES, name)) break;
    }
    // Read by gettext at each lookup, so it must stay set for the run; it
    // also makes the engine's own messages Spanish. A user's LANGUAGE
    // (say "en_US:en") would otherwise win over the Spanish locale.
    platform::set_env("LANGUAGE", "es");
#endif
}

}  // namespace orvane::gui
