// Dialog buttons in Spanish on every system. wx labels its stock buttons
// (OK, Cancel, Yes, No) from its own translations or the toolkit's, which
// follow the user's locale and are missing altogether under many; the
// program's interface is Spanish whatever the locale, so its dialogs name
// their buttons themselves.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

namespace orvane::gui {

// wxMessageBox with "Aceptar", "Cancelar", "Sí" and "No" on its buttons:
// the same arguments, the same default style and icon, the same result
// (wxOK, wxYES, wxNO or wxCANCEL).
int message_box(const wxString& message, const wxString& caption, long style = wxOK | wxCENTRE,
                wxWindow* parent = nullptr);

// Gives the stock buttons of a dialog that wx built itself (wxTextEntryDialog
// and the like) their Spanish labels, and refits the dialog to them.
void use_spanish_stock_labels(wxDialog& dialog);

}  // namespace orvane::gui
