// The box that shows a remote notice.
#pragma once

#include <string>

class wxWindow;

namespace orvane::online::gui {

// Shows `message` in the notice box over `parent`: modal, with "Aceptar" and
// the information icon, at least as wide as its caption and never taller
// than the screen (a long text scrolls inside it), shown at once whatever
// its length. While a notice box is open over `parent`, a newer notice
// replaces its text instead of opening a second box. What is shown leaves
// out control characters and bidirectional overrides.
void show_notice(wxWindow* parent, const std::string& message);

}  // namespace orvane::online::gui
