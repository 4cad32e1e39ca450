#include "app/gui/accessible.h"
#include "app/gui/wx_text.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <atk/atk.h>
#include <gtk/gtk.h>
#endif
#if defined(__WXMSW__) && wxUSE_ACCESSIBILITY
#include <wx/access.h>
#endif

namespace orvane::gui {

#if defined(__WXMSW__) && wxUSE_ACCESSIBILITY
namespace {

// The control's own MSAA answers (role, state, a button's label), with the
// name and, where given, the value text of its own.
class NamedAccessible : public wxWindowAccessible {
public:
    NamedAccessible(wxWindow* control, const wxString& name)
        : wxWindowAccessible(control), name_(name) {}
    wxAccStatus GetName(int child, wxString* name) override {
        if (child != wxACC_SELF) return wxACC_NOT_IMPLEMENTED;
        *name = name_;
        return wxACC_OK;
    }
    wxAccStatus GetValue(int child, wxString* value) override {
        if (child != wxACC_SELF || value_.empty()) return wxACC_NOT_IMPLEMENTED;
        *value = value_;
        return wxACC_OK;
    }
    void set_value(const wxString& value) { value_ = value; }

private:
    wxString name_;
    wxString value_;
};

}  // namespace
#endif

#ifdef __WXGTK__
namespace {

// GTK's sliders give their value to a screen reader as a number only. The
// value interface of the slider's accessible class is given a function
// that answers with the text a slider was given and otherwise with GTK's
// own answer, which is kept on the class.
using ValueAndText = void (*)(AtkValue*, gdouble*, gchar**);
constexpr const char* VALUE_TEXT = "orvane-value-text";

GQuark own_answer_quark() { return g_quark_from_static_string("orvane-gtk-value-and-text"); }

void value_and_text(AtkValue* value, gdouble* number, gchar** text) {
    const auto gtk_own = reinterpret_cast<ValueAndText>(
        g_type_get_qdata(G_OBJECT_TYPE(value), own_answer_quark()));
    if (gtk_own) {
        gtk_own(value, number, text);
    } else {
        if (number) *number = 0;
        if (text) *text = nullptr;
    }
    const auto* own = static_cast<const char*>(g_object_get_data(G_OBJECT(value), VALUE_TEXT));
    if (own && text) {
        g_free(*text);
        *text = g_strdup(own);
    }
}

AtkObject* accessible_of(wxWindow* control) {
    GtkWidget* widget = control->GetHandle();
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

}  // namespace
#endif

void describe(wxWindow* control, const std::string& name) {
    const wxString text = orvane::gui::utf8(name);
    control->SetToolTip(text);
    control->SetName(text);
#ifdef __WXGTK__
    // The description is the tooltip's text, also where the tooltip sits on
    // an inner widget (the list within its scrolled window).
    if (AtkObject* accessible = accessible_of(control)) {
        atk_object_set_name(accessible, name.c_str());
        atk_object_set_description(accessible, name.c_str());
    }
#elif defined(__WXMSW__) && wxUSE_ACCESSIBILITY
    control->SetAccessible(new NamedAccessible(control, text));  // the window owns it
#endif
}

void set_value_text(wxWindow* slider, const std::string& text) {
#ifdef __WXGTK__
    AtkObject* accessible = accessible_of(slider);
    if (!accessible || !ATK_IS_VALUE(accessible)) return;
    const GType type = G_OBJECT_TYPE(accessible);
    auto* iface = static_cast<AtkValueIface*>(
        g_type_interface_peek(g_type_class_peek(type), ATK_TYPE_VALUE));
    if (iface && iface->get_value_and_text != value_and_text) {
        g_type_set_qdata(type, own_answer_quark(), reinterpret_cast<gpointer>(iface->get_value_and_text));
        iface->get_value_and_text = value_and_text;
    }
    g_object_set_data_full(G_OBJECT(accessible), VALUE_TEXT, g_strdup(text.c_str()), g_free);
#elif defined(__WXMSW__) && wxUSE_ACCESSIBILITY
    if (auto* named = dynamic_cast<NamedAccessible*>(slider->GetAccessible())) {
        named->set_value(utf8(text));
    }
#else
    (void)slider;
    (void)text;
#endif
}

}  // namespace orvane::gui
