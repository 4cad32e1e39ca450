// The box that shows a remote notice.
#pragma once

#include <string>

class wxWindow;

namespace orvane::online::gui {

// Modal over `parent`, with one OK button and the information icon.
void show_notice(wxWindow* parent, const std::string& message);

}  // namespace orvane::online::gui
