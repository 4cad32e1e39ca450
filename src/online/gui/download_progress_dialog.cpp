/*
 * Shows the download's modal progress dialog and turns a cancel into a stop request: a timer asks
 * WasCancelled every 100 ms and, once it holds, signals the stop source. The dialog stays open
 * until its owner destroys it.
 */
#include "online/gui/download_progress_dialog.h"

#include <utility>

#include <wx/button.h>

DownloadProgressDialog::DownloadProgressDialog(wxWindow* parent, std::stop_source stop)
    : wxProgressDialog(wxString::FromUTF8("Descargando actualización"),
                       wxString::FromUTF8("Por favor, espere mientras se descarga el instalador..."),
                       100, parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT),
      cancel(std::move(stop)),
      poll(this) {
    // The stock label follows the user's locale; the program speaks Spanish.
    if (auto* button = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL))) {
        button->SetLabel("Cancelar");
        Layout();
    }
    Bind(wxEVT_TIMER, &DownloadProgressDialog::OnPoll, this);
    poll.Start(100);
}

void DownloadProgressDialog::OnPoll(wxTimerEvent&) {
    if (!WasCancelled()) return;
    // One request is enough, since a stop source cannot be reset.
    poll.Stop();
    cancel.request_stop();
}
