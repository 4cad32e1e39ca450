// A shown main window per test, with ways to reach its controls the way a
// user sees them (by label or range) and to send it keys. FrameFixture
// plays through the real engine, ScriptedFrameFixture through a scripted
// one that the test drives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/weakref.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"

namespace orvane::test {

class FrameFixture : public ::testing::Test {
protected:
    // The engine the window is handed.
    virtual orvane::player::EngineFactory engine_factory() {
        return orvane::player::program_engine();
    }

    void SetUp() override {
        frame = new MediaPlayerFrame({}, engine_factory());
        frame->Show();
        ASSERT_TRUE(run_until([&] { return frame->IsShownOnScreen(); }));
    }

    void TearDown() override {
        if (frame) {
            frame->Destroy();
            run_until([&] { return !frame; });
        }
    }

    // The first control under the window, depth first, of type T that
    // `match` accepts.
    template <class T>
    T* find(const std::function<bool(T*)>& match, wxWindow* root = nullptr) {
        if (!root) root = frame;
        for (wxWindow* child : root->GetChildren()) {
            if (auto* t = dynamic_cast<T*>(child); t && match(t)) return t;
            if (T* found = find<T>(match, child)) return found;
        }
        return nullptr;
    }

    template <class T = wxButton>
    T* button(const std::string& label) {
        T* b = find<T>([&](T* w) { return w->GetLabel().utf8_string() == label; });
        EXPECT_NE(b, nullptr) << "no button " << label;
        return b;
    }

    wxSlider* slider(int max) {
        wxSlider* s = find<wxSlider>([&](wxSlider* w) { return w->GetMax() == max; });
        EXPECT_NE(s, nullptr) << "no slider up to " << max;
        return s;
    }

    std::string title() const { return frame->GetTitle().utf8_string(); }

    // Sends a key to the window's char hook; returns whether it was passed
    // on (skipped).
    bool key(int code, bool ctrl = false, bool shift = false) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.m_controlDown = ctrl;
        event.m_shiftDown = shift;
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetSkipped();
    }

    wxWeakRef<MediaPlayerFrame> frame;
};

class ScriptedFrameFixture : public FrameFixture {
protected:
    orvane::player::EngineFactory engine_factory() override { return scripted_engine(&engine); }

    // Lets the window act on every event the engine has sent so far.
    void settle() {
        engine->drain();
        run_for(20ms);
    }

    // The window's own engine, for as long as the window lives.
    ScriptedEngine* engine = nullptr;
};

}  // namespace orvane::test
