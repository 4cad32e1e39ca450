// Construction and layout of the main window.
#include "player/gui/media_player_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "app/gui/program_icon.h"
#include "app/gui/spanish_dialogs.h"
#include "app/gui/theme.h"
#include "app/gui/wx_text.h"
#include "online/gui/server_notices.h"
#include "player/gui/desktop_integration.h"
#include "player/gui/drop_target.h"
#include "player/command_table.h"
#include "player/gui/talvik_playlist.h"
#include "player/transport_rules.h"
#include "player/window_title.h"

using orvane::player::Command;

namespace {

wxString engine_missing_text() {
    const wxString edition = sizeof(void*) == 8 ? "64 bits" : "32 bits";
    return orvane::gui::utf8(
               "No se pudo encontrar la librería VLC. Asegúrese de tener VLC instalado ") +
           orvane::gui::utf8("(este programa necesita la edición de ") + edition +
           orvane::gui::utf8(" de VLC).");
}

}  // namespace

MediaPlayerFrame::MediaPlayerFrame(std::vector<std::string> args_absolute,
                                   const orvane::player::EngineFactory& make_engine,
                                   orvane::online::FetchLimitsFor limits_for,
                                   std::optional<orvane::app::LoopbackSocket> claimed)
    : wxFrame(nullptr, wxID_ANY, orvane::gui::utf8(orvane::WINDOW_TITLE)),
      fetch_limits_for(std::move(limits_for)),
      command_line(std::move(args_absolute)),
      claimed_port(std::move(claimed)),
      frame_poster(this) {
    // Every size of the window is in logical pixels (96 per inch), made
    // physical for the monitor the window is on: under Windows' scaling the
    // controls grow with their fonts.
    SetSize(FromDIP(wxSize(1100, 750)));
    orvane::gui::set_program_icons(*this);

    try {
        player = make_engine();
        if (!player) throw orvane::player::EngineError("no se creó el reproductor");
    } catch (const orvane::player::EngineMissing&) {
        orvane::gui::message_box(engine_missing_text(), "Error de VLC", wxOK | wxICON_ERROR);
        std::exit(1);
    } catch (const std::exception& e) {
        orvane::gui::message_box(
            orvane::gui::utf8("Error al inicializar VLC: ") + orvane::gui::utf8(e.what()),
            orvane::gui::utf8("Error Crítico"), wxOK | wxICON_ERROR);
        std::exit(1);
    }

    InitUI();
    screen_ = std::make_unique<orvane::player::gui::PlaybackScreen>(
        *this,
        orvane::player::gui::PlaybackControls{video_panel, timeslider, vol_slider, vol_label,
                                              repeat_btn, playlist},
        *player);
    playback_ = std::make_unique<orvane::player::PlaybackController>(*player, *playlist, *screen_);
    screen_->drive(*playback_);
    launches_ = std::make_unique<orvane::player::LaunchIntake>(*playback_);
    full_screen_ = std::make_unique<orvane::player::gui::FullScreen>(
        *this, orvane::player::gui::FullScreenLayout{root_panel, video_panel, ctrl_panel, left_sizer,
                                                     side_column, main_sizer});
    // The root panel holds every control: a drop over any of them that
    // takes no drop itself lands there, and joins the playlist as "Abrir
    // Archivo..." takes files.
    orvane::player::gui::bind_drop_target(root_panel, [this](std::vector<std::string> locations) {
        playback_->take_in_and_play(locations);
    });
    DescribeControls();
    BindVideoOutput();
    stations_ = std::make_unique<orvane::radio::gui::StationDirectory>(this, *playback_,
                                                                       fetch_limits_for, jobs);
    updates_ = std::make_unique<orvane::online::gui::UpdateFlow>(this, fetch_limits_for, jobs,
                                                                 [this] { Close(); });

    StartInstanceServer();
    updates_->start_check();
    orvane::online::gui::start_server_notices(this, fetch_limits_for, jobs);

    player->on_event([post = poster()](orvane::player::PlayerEvent event) {
        post([event](MediaPlayerFrame& frame) { frame.playback().on_engine_event(event); });
    });
    desktop = orvane::player::gui::start_desktop_integration(
        [post = poster()](const orvane::player::MediaCommand& command) {
            post([command](MediaPlayerFrame& frame) { frame.OnMediaCommand(command); });
        },
        [this] { return player->time(); }, reinterpret_cast<std::uintptr_t>(GetHandle()));
    playback_->set_listener(desktop.get());
    // The command line is loaded by LoadCommandLine as the window shows.
}

MediaPlayerFrame::~MediaPlayerFrame() {
    // Leaves the session bus and gives back any hold on the screen saver
    // before the window's controls go.
    playback_->set_listener(nullptr);
    desktop.reset();
}

void MediaPlayerFrame::InitUI() {
    namespace theme = orvane::gui::theme;
    auto* panel = new wxPanel(this);
    root_panel = panel;
    panel->SetBackgroundColour(theme::window_background());

    video_panel = new wxPanel(panel);
    video_panel->SetBackgroundColour(theme::video_background());

    ctrl_panel = new wxPanel(panel);
    ctrl_panel->SetBackgroundColour(theme::control_bar_background());

    timeslider = new wxSlider(ctrl_panel, wxID_ANY, 0, 0, orvane::player::TIMESLIDER_MAX);

    prev_btn = CommandButton(ctrl_panel, Command::previous, 80);
    play_btn = CommandButton(ctrl_panel, Command::play, 90);
    pause_btn = CommandButton(ctrl_panel, Command::pause, 80);
    stop_btn = CommandButton(ctrl_panel, Command::stop, 80);
    next_btn = CommandButton(ctrl_panel, Command::next, 80);
    shuffle_btn = CommandToggle(ctrl_panel, Command::shuffle, 80);
    repeat_btn = CommandButton(ctrl_panel, Command::repeat, 130);

    vol_slider = new wxSlider(ctrl_panel, wxID_ANY, 70, 0, 100, wxDefaultPosition,
                              FromDIP(wxSize(120, -1)));
    vol_label = new wxStaticText(ctrl_panel, wxID_ANY, "Vol: 70%", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT);
    vol_label->SetForegroundColour(theme::text());

    ctrl_sizer = new wxBoxSizer(wxVERTICAL);
    ctrl_sizer->Add(timeslider, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    btn_sizer = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* b : {static_cast<wxWindow*>(prev_btn), static_cast<wxWindow*>(play_btn),
                        static_cast<wxWindow*>(pause_btn), static_cast<wxWindow*>(stop_btn),
                        static_cast<wxWindow*>(next_btn), static_cast<wxWindow*>(shuffle_btn),
                        static_cast<wxWindow*>(repeat_btn)}) {
        btn_sizer->Add(b, 0, wxALL, FromDIP(5));
    }
    btn_sizer->AddStretchSpacer(1);
    ctrl_sizer->Add(btn_sizer, 0, wxEXPAND | wxBOTTOM, FromDIP(5));
    // Where the bar is too narrow for the buttons and the volume together
    // (as beside the playlist at the default window size), the volume text
    // and slider move to this line of their own, still at the right end,
    // instead of being squeezed to nothing. PlaceVolume decides.
    vol_row = new wxBoxSizer(wxHORIZONTAL);
    vol_row->AddStretchSpacer(1);
    ctrl_sizer->Add(vol_row, 0, wxEXPAND | wxBOTTOM, FromDIP(5));
    AddVolume(btn_sizer);
    ctrl_sizer->Hide(vol_row);
    ctrl_panel->SetSizer(ctrl_sizer);

    auto* playlist_label =
        new wxStaticText(panel, wxID_ANY, orvane::gui::utf8(" LISTA DE REPRODUCCIÓN"));
    playlist_label->SetForegroundColour(theme::playlist_caption());
    wxFont bold = playlist_label->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    playlist_label->SetFont(bold);

    playlist = new TalvikPlaylist(panel);
    playlist->SetBackgroundColour(theme::list_background());
    playlist->SetForegroundColour(theme::playlist_text());
    playlist->SetMinSize(FromDIP(wxSize(300, -1)));

    main_sizer = new wxBoxSizer(wxHORIZONTAL);
    left_sizer = new wxBoxSizer(wxVERTICAL);
    left_sizer->Add(video_panel, 1, wxEXPAND);
    left_sizer->Add(ctrl_panel, 0, wxEXPAND);
    main_sizer->Add(left_sizer, 1, wxEXPAND);
    auto* right_sizer = new wxBoxSizer(wxVERTICAL);
    right_sizer->Add(playlist_label, 0, wxALL, FromDIP(10));
    right_sizer->Add(playlist, 1, wxEXPAND | wxRIGHT | wxBOTTOM, FromDIP(10));
    main_sizer->Add(right_sizer, 0, wxEXPAND);
    side_column = right_sizer;
    panel->SetSizer(main_sizer);
    // Before the panel lays itself out for a new size (its own handler runs
    // after this one), the volume controls take the line they fit on.
    panel->Bind(wxEVT_SIZE, [this, right_sizer](wxSizeEvent& event) {
        PlaceVolume(event.GetSize().GetWidth() - right_sizer->GetMinSize().GetWidth());
        event.Skip();
        CallAfter([this] { ApplyLeastSize(); });
    });
    // Moved to a monitor of another scale, the toolkit rescales the sizes
    // given above and the fonts; what was measured on the old font is
    // measured again, and the window laid out anew.
    Bind(wxEVT_DPI_CHANGED, [this, panel](wxDPIChangedEvent& event) {
        event.Skip();
        CallAfter([this, panel] {
            SizeToTexts();
            panel->Layout();
        });
    });
    // GTK knows its controls' true sizes only once they are shown.
    Bind(wxEVT_SHOW, [this, panel](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) {
            CallAfter([this, panel] {
                SizeToTexts();
                panel->Layout();
            });
        }
    });

    CreateMenuBar();
    // Once the menu bar is there, which the window's least size holds too.
    SizeToTexts();
    Bind(wxEVT_CHAR_HOOK, &MediaPlayerFrame::OnKeyDown, this);
}

void MediaPlayerFrame::SizeToTexts() {
    // Each button keeps its width in logical pixels unless its label needs
    // more: a desktop that scales its text beyond the display's own scale
    // (GTK under a larger Xft.dpi) draws the labels larger than the widths
    // the buttons were given. The repeat button's other label, "Desactivar
    // Repetición", is wider than the 130 px the first one gets: that button
    // is widened by the difference of the two texts, so both labels show
    // whole with the same padding and a press never moves the controls
    // beside it.
    const auto text_width = [](wxWindow* button, const wxString& text) {
        // With the room on each side that the given widths leave the
        // labels at the default scale.
        return button->GetTextExtent(text).x + button->FromDIP(16);
    };
    const auto repeat_label = [](bool on) {
        return orvane::gui::utf8(orvane::player::button_label(Command::repeat, on));
    };
    const int longer_label = std::max(
        text_width(repeat_btn, repeat_label(true)) - text_width(repeat_btn, repeat_label(false)), 0);
    for (const auto& [button, width] : button_widths) {
        const bool repeat = button == repeat_btn;
        const int needed = text_width(button, repeat ? repeat_label(false) : button->GetLabel());
        const int least = std::max(FromDIP(width), needed) + (repeat ? longer_label : 0);
        button->SetMinSize(wxSize(least, FromDIP(30)));
    }
    // As wide as its widest text, so a new volume never reflows the bar.
    const wxString shown = vol_label->GetLabel();
    vol_label->SetMinSize(wxDefaultSize);
    vol_label->SetLabel(orvane::gui::utf8(orvane::player::volume_label(100, true)));
    vol_label->SetMinSize(wxSize(vol_label->GetBestSize().x, -1));
    vol_label->SetLabel(shown);

    // The smallest window still shows every control whole: the button row
    // at its full width, the volume on its own line below it, the playlist
    // column, and a video area of at least kMinVideoHeight.
    video_panel->SetMinSize(FromDIP(wxSize(-1, kMinVideoHeight)));
    wxWindow* const panel = video_panel->GetParent();
    const wxSize now = panel->GetSize();
    PlaceVolume(0);
    least_panel = panel->GetSizer()->GetMinSize();
    PlaceVolume(now.GetWidth() - playlist->GetContainingSizer()->GetMinSize().GetWidth());
    least_frame_extra = wxDefaultSize;
    ApplyLeastSize();
}

void MediaPlayerFrame::ApplyLeastSize() {
    // The panel fills what the frame leaves inside its borders, title and
    // menu bar. Once it is laid out, that difference is measured (GTK learns
    // the window manager's borders only after the window is shown); before,
    // the toolkit's client size stands in for the panel.
    // Full screen and maximised the frame hides or fixes its borders; the
    // difference is measured on the normal window only.
    if (IsFullScreen() || IsMaximized()) return;
    wxWindow* const panel = video_panel->GetParent();
    const wxSize inside = panel->GetSize();
    if (inside != GetClientSize() || inside.GetHeight() <= 0) {
        SetMinClientSize(least_panel);
        return;
    }
    const wxSize extra = GetSize() - inside;
    if (extra == least_frame_extra) return;
    least_frame_extra = extra;
    SetMinSize(least_panel + extra);
}

void MediaPlayerFrame::AddVolume(wxSizer* row) {
    row->Add(vol_label, 0, wxCENTER | wxRIGHT, FromDIP(5));
    row->Add(vol_slider, 0, wxCENTER | wxRIGHT, FromDIP(10));
}

void MediaPlayerFrame::PlaceVolume(int bar_width) {
    // The width of one row holding the buttons and the volume, wherever the
    // volume sits now (the spacers take nothing).
    int one_row = 0;
    for (wxSizer* row : {static_cast<wxSizer*>(btn_sizer), static_cast<wxSizer*>(vol_row)}) {
        for (wxSizerItem* item : row->GetChildren()) one_row += item->CalcMin().GetWidth();
    }
    wxSizer* const row = one_row <= bar_width ? btn_sizer : vol_row;
    if (vol_label->GetContainingSizer() == row) return;
    vol_label->GetContainingSizer()->Detach(vol_label);
    vol_slider->GetContainingSizer()->Detach(vol_slider);
    AddVolume(row);
    ctrl_sizer->Show(vol_row, row == vol_row);
}
