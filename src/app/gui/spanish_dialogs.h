// Every message box, text prompt and progress dialog of the program is made
// here, in Spanish on every system and under every locale. wx labels its
// stock buttons (OK, Cancel, Yes, No, Close) from its own translations or
// the toolkit's, which follow the user's locale and are missing altogether
// under many; the program's interface is Spanish whatever the locale, so
// its dialogs name their buttons themselves, and the toolkit's own texts
// (the progress dialog's time labels, the stock labels) come from a
// Spanish catalogue built into the program.
#pragma once

#include <stop_token>

#include <wx/defs.h>
#include <wx/progdlg.h>  // the wxPD_ styles, and the generic dialog
#include <wx/string.h>
#include <wx/timer.h>

class wxDialog;
class wxDirDialog;
class wxWindow;

namespace orvane::gui {

// Makes wx's own texts Spanish for this process (its stock labels, the
// progress dialog's own words). Called once, when the
// application starts, before any window exists.
void use_spanish_toolkit_texts();

// wxMessageBox with "Aceptar", "Cancelar", "Sí" and "No" on its buttons:
// the same arguments, the same default style and icon, the same result
// (wxOK, wxYES, wxNO or wxCANCEL).
int message_box(const wxString& message, const wxString& caption, long style = wxOK | wxCENTRE,
                wxWindow* parent = nullptr);

// Gives the stock buttons of a dialog that wx built itself (wxTextEntryDialog
// and the like) their Spanish labels, and refits the dialog to them.
void use_spanish_stock_labels(wxDialog& dialog);

// Shows a folder chooser modally and returns its result. Its message is
// the chooser's title on every system: Windows' folder dialog otherwise
// keeps its own ("Select Folder") in the title bar.
int show_folder_dialog(wxDirDialog& dialog);

// A progress dialog centred on `parent`, with "Cancelar" on its button when
// `cancel` can be stopped: pressing it (or its close box) requests a stop
// on `cancel`, and whoever holds the token ends what it waits for and
// destroys the dialog. Without a stop source there is no button.
//
// The same wx-drawn dialog on every system. Windows' native one runs on a
// thread of its own, and destroying it waits for that thread, which may
// itself be waiting for this one while it makes its window: a download
// over within a moment of starting then froze the window for good.
class ProgressDialog : public wxGenericProgressDialog {
public:
    ProgressDialog(const wxString& title, const wxString& message, wxWindow* parent, int style,
                   std::stop_source cancel = std::stop_source(std::nostopstate));

    // Hides the dialog at once and frees it: a box shown right after must
    // not have it (or the windows it disables) still on the screen beneath.
    static void dismiss(ProgressDialog*& dialog);

    bool Update(int value, const wxString& message = wxEmptyString,
                bool* skip = nullptr) override;

private:
    void OnPoll(wxTimerEvent& event);

    std::stop_source cancel_;
    bool updating_ = false;
    // The dialog tells of a press only through WasCancelled (it sends no
    // event), so it is asked a few times a second.
    wxTimer poll_;
};

}  // namespace orvane::gui
