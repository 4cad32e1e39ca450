#include "online/gui/notice_box.h"

#include <wx/msgdlg.h>

#include "app/gui/wx_text.h"

namespace orvane::online::gui {

void show_notice(wxWindow* parent, const std::string& message) {
    wxMessageDialog box(parent, orvane::gui::utf8(message),
                        orvane::gui::utf8("Notificación Orvane Media Player"),
                        wxOK | wxICON_INFORMATION);
    box.ShowModal();
}

}  // namespace orvane::online::gui
