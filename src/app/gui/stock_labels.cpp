/*
 * Puts fixed Spanish labels on dialog buttons by two routes: one function builds its own message
 * box and names the buttons before showing it, the other looks up buttons by id in a finished
 * dialog.
 */
#include "app/gui/stock_labels.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

namespace orvane::gui {

namespace {

struct StockLabel {
    wxWindowID id;
    const char* label;
};

constexpr StockLabel spanish_labels[] = {
    {wxID_OK, "Aceptar"}, {wxID_CANCEL, "Cancelar"}, {wxID_YES, "Sí"}, {wxID_NO, "No"}};

}  // namespace

int message_box(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    // As wxMessageBox: an icon unless one is named or none is asked for.
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK)) {
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    }
    wxMessageDialog dialog(parent, message, caption, style);
    dialog.SetYesNoCancelLabels(wxString::FromUTF8("Sí"), "No", "Cancelar");
    dialog.SetOKCancelLabels("Aceptar", "Cancelar");
    // ShowModal answers with window ids, so they are mapped to wxMessageBox's flags; any other
    // result counts as wxCANCEL.
    switch (dialog.ShowModal()) {
        case wxID_OK: return wxOK;
        case wxID_YES: return wxYES;
        case wxID_NO: return wxNO;
        default: return wxCANCEL;
    }
}

void use_spanish_stock_labels(wxDialog& dialog) {
    bool changed = false;
    for (const auto& [id, label] : spanish_labels) {
        // Ids the dialog lacks, or that belong to something other than a wxButton, give null and
        // are skipped.
        if (auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id))) {
            button->SetLabel(wxString::FromUTF8(label));
            changed = true;
        }
    }
    if (changed && dialog.GetSizer()) dialog.GetSizer()->SetSizeHints(&dialog);
}

}  // namespace orvane::gui
