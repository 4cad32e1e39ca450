#include "radio/gui/radio_dialog.h"
#include "radio/gui/station_keys.h"

#include <exception>
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include "app/gui/program_icon.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/theme.h"
#include "app/gui/wx_text.h"
#include "app/service/app_data_dir.h"
#include "radio/gui/station_record_list.h"

using orvane::gui::message_box;
using orvane::gui::utf8;
namespace theme = orvane::gui::theme;
using orvane::radio::Station;
using orvane::radio::StationRecord;

namespace {

// One prompt of add or modify; the text exactly as typed, or nothing when
// the prompt was not ended with OK.
std::optional<std::string> ask_text(wxWindow* owner, const char* prompt, const char* caption,
                                    const std::string& prefilled) {
    wxTextEntryDialog dlg(owner, utf8(prompt), utf8(caption), utf8(prefilled));
    orvane::gui::use_spanish_stock_labels(dlg);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return orvane::gui::to_utf8(dlg.GetValue());
}

}  // namespace

RadioDialog::RadioDialog(wxWindow* owner, orvane::player::AddressPlayer& station_player)
    : wxDialog(owner, wxID_ANY, utf8("Gestionar Emisoras de Radio"), wxDefaultPosition,
               FromDIP(wxSize(500, 450), owner)),
      player(station_player),
      store(orvane::app::get_app_data_dir()) {
    SetBackgroundColour(theme::window_background());
    orvane::gui::set_program_icons(*this);
    radios = LoadRadios();
    InitUI();
}

void RadioDialog::InitUI() {
    orvane::radio::gui::close_on_escape(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    list = new StationRecordList(this);
    list->InsertColumn(0, utf8("Nombre Emisora"), wxLIST_FORMAT_LEFT, FromDIP(180));
    list->InsertColumn(1, utf8("URL del Stream"), wxLIST_FORMAT_LEFT, FromDIP(280));
    list->SetBackgroundColour(theme::list_background());
    list->SetForegroundColour(theme::text());
    sizer->Add(list, 1, wxEXPAND | wxALL, FromDIP(10));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    add_btn = new wxButton(this, wxID_ANY, utf8("Agregar"));
    mod_btn = new wxButton(this, wxID_ANY, utf8("Modificar"));
    del_btn = new wxButton(this, wxID_ANY, utf8("Eliminar"));
    buttons->Add(add_btn, 0, wxALL, FromDIP(5));
    buttons->Add(mod_btn, 0, wxALL, FromDIP(5));
    buttons->Add(del_btn, 0, wxALL, FromDIP(5));
    sizer->Add(buttons, 0, wxCENTER | wxBOTTOM, FromDIP(10));

    SetSizer(sizer);
    PopulateList();

    add_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    mod_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnModify(); });
    del_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &RadioDialog::OnSelect, this);
    list->Bind(wxEVT_CHAR, &RadioDialog::OnChar, this);
}

std::vector<StationRecord> RadioDialog::LoadRadios() {
    // A file that cannot be read opens as an empty list without a word; the
    // store keeps it from being overwritten by the first save.
    return store.load().records;
}

void RadioDialog::SaveRadios() {
    std::optional<std::string> error;
    try {
        // Another window's stations saved meanwhile come back merged in.
        radios = store.save(radios);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The save moves a file that could not be read whole out of the way
    // first, even when the writing then fails; the user learns where it went,
    // once.
    if (store.set_aside_path() && !set_aside_told) {
        set_aside_told = true;
        message_box(utf8("El archivo de radios no se pudo leer entero. Se ha guardado una copia de su "
                         "contenido en:\n" + *store.set_aside_path()),
                    utf8("Información"));
    }
    if (error) message_box(utf8("Error al guardar radios: " + *error), utf8("Error"));
}

void RadioDialog::PopulateList() { list->show(radios); }

long RadioDialog::first_selected() const {
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void RadioDialog::OnAdd() {
    const auto name = ask_text(this, "Nombre de la emisora:", "Agregar Emisora", {});
    if (!name) return;
    const auto url = ask_text(this, "URL del Stream:", "Agregar Emisora", {});
    if (!url) return;
    radios.push_back(StationRecord::fresh(Station{*name, *url}));
    SaveRadios();
    PopulateList();
}

void RadioDialog::OnModify() {
    const long row = first_selected();
    if (row < 0) {
        message_box(utf8("Selecciona una emisora de la lista para modificar."), utf8("Información"));
        return;
    }
    const Station old = radios[static_cast<std::size_t>(row)].station;
    const auto name = ask_text(this, "Nombre de la emisora:", "Modificar Emisora", old.name);
    if (!name) return;
    const auto url = ask_text(this, "URL del Stream:", "Modificar Emisora", old.url);
    if (!url) return;
    radios[static_cast<std::size_t>(row)] = StationRecord::fresh(Station{*name, *url});
    SaveRadios();
    PopulateList();
}

void RadioDialog::OnDelete() {
    const long row = first_selected();
    if (row < 0) {
        message_box(utf8("Selecciona una emisora para eliminar."), utf8("Información"));
        return;
    }
    const std::string& name = radios[static_cast<std::size_t>(row)].station.name;
    const wxString question = utf8("¿Seguro que quieres eliminar '" + name + "'?");
    if (message_box(question, utf8("Confirmar"), wxYES_NO) != wxYES) return;
    radios.erase(radios.begin() + row);
    SaveRadios();
    PopulateList();
}

void RadioDialog::start_station(long row) {
    // The address goes to the player before the dialog closes; for a modal
    // dialog the default close handling ends its loop.
    player.play_address(radios[static_cast<std::size_t>(row)].station.url);
    Close();
}

void RadioDialog::OnSelect(wxListEvent& event) {
    const long row = event.GetIndex();
    if (row < 0 || row >= static_cast<long>(radios.size())) return;
    start_station(row);
}

void RadioDialog::OnChar(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_RETURN) {
        event.Skip();
        return;
    }
    // Enter is used up here either way, so the list does not also activate
    // the row and start the station twice.
    if (const long row = first_selected(); row >= 0) start_station(row);
}
