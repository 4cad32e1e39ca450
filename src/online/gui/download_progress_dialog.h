// The installer download's progress dialog, with a button that cancels it.
#pragma once

#include <stop_token>

#include <wx/progdlg.h>
#include <wx/timer.h>

class DownloadProgressDialog : public wxProgressDialog {
public:
    // App-modal, like the rest of the download's dialog: the other windows
    // take no input while it is shown. Its cancel button (and its close
    // box) ask `cancel` to stop the download, whose task then removes what
    // it wrote and destroys the dialog.
    DownloadProgressDialog(wxWindow* parent, std::stop_source cancel);

private:
    void OnPoll(wxTimerEvent& event);

    std::stop_source cancel;
    // The toolkit tells of a press only through WasCancelled (the native
    // Windows dialog sends no event), so it is asked a few times a second.
    wxTimer poll;
};
