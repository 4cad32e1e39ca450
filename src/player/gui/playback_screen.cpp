#include "player/gui/playback_screen.h"

#include <cstdint>
#include <utility>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "app/gui/accessible.h"
#include "app/gui/wx_text.h"
#include "player/command_table.h"
#include "player/gui/talvik_playlist.h"
#include "player/playback_controller.h"
#include "player/transport_rules.h"

namespace orvane::player::gui {

PlaybackScreen::PlaybackScreen(wxFrame& frame, const PlaybackControls& controls, Engine& engine)
    : frame_(frame), controls_(controls), engine_(engine), still_(controls.video, engine) {
    refresh_timer_.SetOwner(&frame_);
    retry_timer_.SetOwner(&frame_);
}

PlaybackScreen::~PlaybackScreen() {
    refresh_timer_.Stop();
    retry_timer_.Stop();
}

void PlaybackScreen::drive(PlaybackController& controller) {
    frame_.Bind(wxEVT_TIMER, [&controller](wxTimerEvent&) { controller.tick(); },
                refresh_timer_.GetId());
    frame_.Bind(wxEVT_TIMER, [&controller](wxTimerEvent&) { controller.retry_stream(); },
                retry_timer_.GetId());
    controls_.position->Bind(wxEVT_SLIDER, [this, &controller](wxCommandEvent&) {
        controller.seek_to_fraction(slider_fraction(controls_.position->GetValue()));
        describe_position();
    });
    frame_.Bind(wxEVT_SLIDER,
                [this, &controller](wxCommandEvent&) {
                    controller.set_volume(controls_.volume->GetValue());
                },
                controls_.volume->GetId());
    controls_.playlist->Bind(wxEVT_LIST_ITEM_ACTIVATED, [&controller](wxListEvent& event) {
        controller.play_index(event.GetIndex());
    });
}

void PlaybackScreen::describe_position() {
    // Said from what the slider shows, so the text and the knob agree.
    const std::int64_t length = engine_.length().count();
    const auto time = static_cast<std::int64_t>(
        static_cast<double>(slider_fraction(controls_.position->GetValue())) *
        static_cast<double>(length));
    std::string text = position_text(time, length);
    if (text == position_said_) return;
    position_said_ = std::move(text);
    orvane::gui::set_value_text(controls_.position, position_said_);
}

void PlaybackScreen::show_title(const std::string& title) {
    frame_.SetTitle(orvane::gui::utf8(title));
}

void PlaybackScreen::show_position(int slider_value) {
    // Setting the value from here sends no slider event, so it never seeks.
    controls_.position->SetValue(slider_value);
    describe_position();
}

void PlaybackScreen::show_repeat(bool on) {
    wxButton* const button = controls_.repeat;
    button->SetLabel(orvane::gui::utf8(button_label(Command::repeat, on)));
    orvane::gui::describe(button, orvane::gui::to_utf8(button->GetLabel()));
    // A new label is laid out by the bar that holds it: the frame's own
    // layout would leave its one child, and so the bar, as it is.
    button->GetParent()->Layout();
}

void PlaybackScreen::show_volume(int percent, bool muted) {
    // A program's move of a slider sends no event.
    controls_.volume->SetValue(percent);
    controls_.volume_label->SetLabel(orvane::gui::utf8(volume_label(percent, muted)));
    controls_.volume_label->GetParent()->Layout();
}

void PlaybackScreen::follow_playback(bool on) {
    if (!on) {
        refresh_timer_.Stop();
    } else if (!refresh_timer_.IsRunning()) {
        refresh_timer_.Start(500);
    }
}

void PlaybackScreen::wait_to_retry(std::chrono::milliseconds delay) {
    retry_timer_.StartOnce(static_cast<int>(delay.count()));
}

}  // namespace orvane::player::gui
