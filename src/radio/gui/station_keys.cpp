#include "radio/gui/station_keys.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>

namespace orvane::radio::gui {

void close_on_escape(wxDialog* dialog) {
    // The dialogs have no Cancel button for the toolkit's own Esc to press.
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        dialog->Close();
    });
}

void make_first_row_current(wxListCtrl* list) {
    if (list->GetItemCount() > 0) list->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void select_with_arrows(wxListCtrl* list) {
    // While nothing is selected, the first arrow selects the current row:
    // the list itself would move past it, and with one row not at all.
    list->Bind(wxEVT_KEY_DOWN, [list](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool arrow = key == WXK_DOWN || key == WXK_UP;
        const long current = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (!arrow || event.HasAnyModifiers() || current < 0 || list->GetSelectedItemCount() > 0) {
            event.Skip();
            return;
        }
        list->SetItemState(current, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    });
}

}  // namespace orvane::radio::gui
