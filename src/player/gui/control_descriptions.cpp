// The names and tooltips of the window's controls, as a screen reader and
// the pointer find them.
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include "app/gui/accessible.h"
#include "player/command_table.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

using orvane::player::Command;

// Buttons take their description from the command table, the other controls from fixed Spanish
// words. The controls and screen_ are used without a null check, so all of them must exist before
// this runs.
void MediaPlayerFrame::DescribeControls() {
    // Pairs each button with the command whose label describes it. A button added to the window
    // needs a row here, or this method leaves it undescribed.
    const struct {
        wxWindow* control;
        Command command;
    } buttons[] = {{prev_btn, Command::previous}, {play_btn, Command::play},
                   {pause_btn, Command::pause},   {stop_btn, Command::stop},
                   {next_btn, Command::next},     {shuffle_btn, Command::shuffle},
                   {repeat_btn, Command::repeat}};
    for (const auto& b : buttons) {
        orvane::gui::describe(b.control,
                              std::string(orvane::player::command_info(b.command).button_label));
    }
    orvane::gui::describe(timeslider, "Posición");
    orvane::gui::describe(vol_slider, "Volumen");
    orvane::gui::describe(playlist, "Lista de reproducción");
    orvane::gui::describe(video_panel, "Vídeo");
    screen_->describe_position();
}
