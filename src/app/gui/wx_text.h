// The program's texts are UTF-8; wx's own conversion from a narrow string
// follows the locale, which would garble every accented letter under a
// non-UTF-8 one, so every text handed to a window, and every text read
// back from one, goes through here.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace orvane::gui {

inline wxString utf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }
inline wxString utf8(const char* text) { return wxString::FromUTF8(text); }
inline wxString utf8(const std::string& text) { return wxString::FromUTF8(text); }

// A window's text as the program keeps it.
inline std::string to_utf8(const wxString& text) { return text.utf8_string(); }

}  // namespace orvane::gui
