// What screen readers are told of a control beyond what the toolkit tells
// on its own: its name, and for a slider the text of its value.
#pragma once

#include <string>

class wxWindow;

namespace orvane::gui {

// The control's accessible name and its tooltip, in UTF-8.
void describe(wxWindow* control, const std::string& name);

// The text a screen reader says for the value of `slider` ("1:23 de
// 4:05") instead of its bare number.
void set_value_text(wxWindow* slider, const std::string& text);

}  // namespace orvane::gui
