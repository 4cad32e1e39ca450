#include "online/gui/notice_box.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/gui/spanish_dialogs.h"
#include "app/gui/wx_text.h"
#include "online/notice_rules.h"

namespace orvane::online::gui {

namespace {

constexpr const char* box_name = "orvane-notice";
constexpr const char* caption = "Notificación Orvane Media Player";

// A label is laid out whole by the toolkit before it is shown, line by line
// and again for each width tried: a few screenfuls of lines froze the window
// for seconds. Up to this many lines (and characters) a notice is a label
// like any message box's; beyond, a read-only text view, which lays out only
// what is seen and scrolls.
constexpr int label_max_lines = 25;
constexpr std::size_t label_max_chars = 2000;

bool fits_a_label(const wxString& text) {
    return text.length() <= label_max_chars && text.Freq('\n') < label_max_lines;
}

class NoticeBox : public wxDialog {
public:
    NoticeBox(wxWindow* parent, const wxString& text)
        : wxDialog(parent, wxID_ANY, orvane::gui::utf8(caption), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE, box_name) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        body_ = new wxBoxSizer(wxHORIZONTAL);
        body_->Add(new wxStaticBitmap(this, wxID_ANY,
                                      wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MESSAGE_BOX)),
                   0, wxALL, FromDIP(10));
        top->Add(body_, 1, wxEXPAND);
        auto* ok = new wxButton(this, wxID_OK, "Aceptar");
        ok->SetDefault();
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        buttons->Add(ok, 0, wxALL, FromDIP(10));
        top->Add(buttons, 0, wxEXPAND);
        SetSizer(top);
        SetEscapeId(wxID_OK);
        set_text(text);
        ok->SetFocus();
    }

    // Puts `text` in place of what is shown and refits the box.
    void set_text(const wxString& text) {
        if (shown_) {
            body_->Detach(shown_);
            shown_->Destroy();
        }
        const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(GetParent() ? GetParent() : this)).GetClientArea();
        const int max_text_width = std::min(FromDIP(560), screen.width * 3 / 4);
        if (fits_a_label(text)) {
            auto* label = new wxStaticText(this, wxID_ANY, text);
            label->Wrap(max_text_width);
            shown_ = label;
        } else {
            auto* view = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                        wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP | wxBORDER_NONE);
            view->SetBackgroundColour(GetBackgroundColour());
            view->SetInsertionPoint(0);
            // Half the screen's height: the rest of the box and its button
            // always fit below.
            view->SetMinSize(wxSize(max_text_width, screen.height / 2));
            shown_ = view;
        }
        body_->Add(shown_, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, FromDIP(10));
        GetSizer()->SetSizeHints(this);
        // The title bar names the program in full: never narrower than the
        // caption with room for the window manager's buttons beside it.
        const int caption_width = GetTextExtent(orvane::gui::utf8(caption)).GetWidth() * 6 / 5 + FromDIP(120);
        wxSize size = GetSize();
        size.SetWidth(std::min(std::max(size.GetWidth(), caption_width), screen.width));
        size.SetHeight(std::min(size.GetHeight(), screen.height));
        SetMinSize(size);
        SetSize(size);
        if (GetParent()) CentreOnParent();
    }

    wxWindow* shown_text() const { return shown_; }

private:
    wxBoxSizer* body_ = nullptr;
    wxWindow* shown_ = nullptr;
};

}  // namespace

void show_notice(wxWindow* parent, const std::string& message) {
    const wxString text = orvane::gui::utf8(notice_display_text(message));
    // A notice that arrives while one is open (posted calls run inside the
    // open box's modal loop) takes its place.
    if (auto* open = dynamic_cast<NoticeBox*>(wxWindow::FindWindowByName(box_name, parent))) {
        open->set_text(text);
        open->Raise();
        return;
    }
    NoticeBox box(parent, text);
    box.ShowModal();
}

}  // namespace orvane::online::gui
