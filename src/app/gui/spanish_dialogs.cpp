#include "app/gui/spanish_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <cstdlib>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include "app/gui/program_icon.h"
#include "app/gui/wx_text.h"

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
// windows.h renames FindWindow, GetMessage and others that wx calls.
#include <wx/msw/winundef.h>
#endif

namespace orvane::gui {

namespace {

struct StockLabel {
    wxWindowID id;
    const char* label;
};

constexpr StockLabel spanish_labels[] = {{wxID_OK, "Aceptar"},
                                         {wxID_CANCEL, "Cancelar"},
                                         {wxID_YES, "Sí"},
                                         {wxID_NO, "No"},
                                         {wxID_CLOSE, "Cerrar"}};

// The texts of wx itself that reach a user of this program and that no
// dialog here labels itself: what the progress dialog puts beside its
// gauge, and the plain stock labels. The stock labels with
// their mnemonic ("&OK") stay English on purpose: wxGTK takes a button
// whose label equals that text for a GTK stock button, whose words come
// from GTK's catalogue instead of ours.
constexpr std::pair<std::string_view, std::string_view> toolkit_texts[] = {
    {"OK", "Aceptar"},
    {"Cancel", "Cancelar"},
    {"Yes", "Sí"},
    {"No", "No"},
    {"Close", "Cerrar"},
    {"Skip", "Omitir"},
    {"Done.", "Terminado."},
    {"Elapsed time:", "Tiempo transcurrido:"},
    {"Estimated time:", "Tiempo estimado:"},
    {"Remaining time:", "Tiempo restante:"},
    {"Unknown", "Desconocido"},
};

void put_u32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The table above as a GNU message catalogue (.mo), the form wx loads.
std::string spanish_catalogue() {
    std::vector<std::pair<std::string_view, std::string_view>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}};
    entries.insert(entries.end(), std::begin(toolkit_texts), std::end(toolkit_texts));
    std::sort(entries.begin(), entries.end());
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * count;
    std::string mo(translations + 8 * count, '\0');
    put_u32(mo, 0, 0x950412de);
    put_u32(mo, 8, count);
    put_u32(mo, 12, originals);
    put_u32(mo, 16, translations);
    put_u32(mo, 24, static_cast<std::uint32_t>(mo.size()));  // no hash table
    for (int side = 0; side < 2; ++side) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string_view text = side == 0 ? entries[i].first : entries[i].second;
            const std::uint32_t table = side == 0 ? originals : translations;
            put_u32(mo, table + 8 * i, static_cast<std::uint32_t>(text.size()));
            put_u32(mo, table + 8 * i + 4, static_cast<std::uint32_t>(mo.size()));
            mo.append(text);
            mo.push_back('\0');
        }
    }
    return mo;
}

class SpanishCatalogueLoader : public wxTranslationsLoader {
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
        if (!lang.StartsWith("es")) return nullptr;
        const std::string mo = spanish_catalogue();
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateOwned(
                                                strdup_bytes(mo), mo.size()),
                                            domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString langs;
        langs.push_back("es");
        return langs;
    }

private:
    static char* strdup_bytes(const std::string& bytes) {
        auto* copy = static_cast<char*>(malloc(bytes.size() + 1));
        std::copy(bytes.begin(), bytes.end(), copy);
        copy[bytes.size()] = '\0';
        return copy;
    }
};

}  // namespace

void use_spanish_toolkit_texts() {
    auto* translations = new wxTranslations;
    translations->SetLoader(new SpanishCatalogueLoader);
    translations->SetLanguage("es");
    translations->AddStdCatalog();
    wxTranslations::Set(translations);  // owned by wx from here on
}

int message_box(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    // As wxMessageBox: an icon unless one is named or none is asked for.
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK)) {
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    }
    wxMessageDialog dialog(parent, message, caption, style);
    dialog.SetYesNoCancelLabels(utf8("Sí"), "No", "Cancelar");
    dialog.SetOKCancelLabels("Aceptar", "Cancelar");
    switch (dialog.ShowModal()) {
        case wxID_OK: return wxOK;
        case wxID_YES: return wxYES;
        case wxID_NO: return wxNO;
        default: return wxCANCEL;
    }
}

#ifdef __WXMSW__
namespace {

// The system's dialog is made inside ShowModal, on this thread: a hook on
// this thread's window activations titles the first dialog window that
// comes up, then lets go.
class TitleNextDialog {
public:
    explicit TitleNextDialog(const wxString& title) : title_(title.ToStdWstring()) {
        current() = this;
        hook_ = ::SetWindowsHookExW(WH_CBT, &TitleNextDialog::on_cbt, nullptr, ::GetCurrentThreadId());
    }
    TitleNextDialog(const TitleNextDialog&) = delete;
    TitleNextDialog& operator=(const TitleNextDialog&) = delete;
    ~TitleNextDialog() {
        if (hook_) ::UnhookWindowsHookEx(hook_);
        current() = nullptr;
    }

private:
    // One chooser at a time on the GUI thread; the hook procedure has no
    // other way to reach its object.
    static TitleNextDialog*& current() {
        thread_local TitleNextDialog* active = nullptr;
        return active;
    }

    static LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam) {
        TitleNextDialog* self = current();
        if (self && code == HCBT_ACTIVATE) {
            const auto window = reinterpret_cast<HWND>(wparam);
            wchar_t cls[16] = {};
            ::GetClassNameW(window, cls, 16);
            if (std::wstring_view(cls) == L"#32770") {
                ::SetWindowTextW(window, self->title_.c_str());
                const HHOOK hook = std::exchange(self->hook_, nullptr);
                ::UnhookWindowsHookEx(hook);
                return ::CallNextHookEx(hook, code, wparam, lparam);
            }
        }
        return ::CallNextHookEx(self ? self->hook_ : nullptr, code, wparam, lparam);
    }

    std::wstring title_;
    HHOOK hook_ = nullptr;
};

}  // namespace

int show_folder_dialog(wxDirDialog& dialog) {
    TitleNextDialog title(dialog.GetMessage());
    return dialog.ShowModal();
}
#else
int show_folder_dialog(wxDirDialog& dialog) { return dialog.ShowModal(); }
#endif

void use_spanish_stock_labels(wxDialog& dialog) {
    bool changed = false;
    for (const auto& [id, label] : spanish_labels) {
        if (auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id))) {
            button->SetLabel(utf8(label));
            changed = true;
        }
    }
    if (changed && dialog.GetSizer()) dialog.GetSizer()->SetSizeHints(&dialog);
}

ProgressDialog::ProgressDialog(const wxString& title, const wxString& message, wxWindow* parent,
                               int style, std::stop_source cancel)
    : wxGenericProgressDialog(title, message, 100, parent,
                              cancel.stop_possible() ? style | wxPD_CAN_ABORT
                                                     : style & ~wxPD_CAN_ABORT),
      cancel_(std::move(cancel)),
      poll_(this) {
    // A wx window with wx buttons, labelled here like every other dialog,
    // and the program's icon in its title bar like the station dialogs.
    use_spanish_stock_labels(*this);
    set_program_icons(*this);
    if (parent && GetHandle()) CentreOnParent();
    if (cancel_.stop_possible()) {
        Bind(wxEVT_TIMER, &ProgressDialog::OnPoll, this);
        poll_.Start(100);
    }
}

void ProgressDialog::dismiss(ProgressDialog*& dialog) {
    if (!dialog) return;
    // Hidden at once, which also gives the windows it disabled back:
    // Destroy() alone would leave it drawn until the next idle time, which
    // a modal box shown next does not give.
    dialog->Hide();
    ProgressDialog* gone = std::exchange(dialog, nullptr);
    // Its Update() lets waiting calls run, and one of them may be the one
    // dismissing it: then it is freed at idle time, after that Update().
    if (gone->updating_) {
        gone->Destroy();
    } else {
        delete gone;
    }
}

bool ProgressDialog::Update(int value, const wxString& message, bool* skip) {
    const bool outer = !std::exchange(updating_, true);
    const bool going_on = wxGenericProgressDialog::Update(value, message, skip);
    if (outer) updating_ = false;
    return going_on;
}

void ProgressDialog::OnPoll(wxTimerEvent&) {
    if (!WasCancelled()) return;
    poll_.Stop();
    cancel_.request_stop();
    // Gone from the screen at once; whoever waits on the token frees it
    // when its work has stopped, within about a second.
    Hide();
}

}  // namespace orvane::gui
