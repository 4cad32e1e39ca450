// The keyboard in both station dialogs: Esc closes the dialog as its close
// box does, and a shown list has a current row from the start, so the
// arrows and Space reach even a list of one station (a list without a
// current row ignores them).
#pragma once

class wxDialog;
class wxListCtrl;

namespace orvane::radio::gui {

void close_on_escape(wxDialog* dialog);
// Makes the first row, if any, the current one without selecting it.
void make_first_row_current(wxListCtrl* list);
// Up or Down with nothing selected selects the current row.
void select_with_arrows(wxListCtrl* list);

}  // namespace orvane::radio::gui
