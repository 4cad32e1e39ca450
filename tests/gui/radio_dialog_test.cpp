// The personal station dialog with real windows and a real data folder under
// a temporary home: prompts, boxes, the file after each change, and starting
// a station into the main window's player.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "radio/gui/radio_dialog.h"

// A text prompt: checks its caption, prompt and pre-filled text (and its
// owner, when one is given: wx only keeps an owner that is on screen), then
// "types" the answer and ends it with `id`.
template <>
class wxExpectModal<wxTextEntryDialog> : public wxExpectModalBase<wxTextEntryDialog> {
public:
    wxExpectModal(const char* caption, const char* prompt, const std::string& prefilled,
                  const std::string& answer, int id = wxID_OK, const wxWindow* owner = nullptr)
        : caption_(wxString::FromUTF8(caption)),
          prompt_(wxString::FromUTF8(prompt)),
          prefilled_(wxString::FromUTF8(prefilled)),
          answer_(wxString::FromUTF8(answer)),
          id_(id),
          owner_(owner) {}

protected:
    // Called in place of the prompt's modal loop. The checks are non-fatal, so the prompt gets its
    // answer even when one fails and the code being tested can go on.
    int OnInvoked(wxTextEntryDialog* dlg) const override {
        EXPECT_EQ(dlg->GetTitle(), caption_);
        EXPECT_EQ(dlg->GetValue(), prefilled_) << "pre-filled text of \"" << prompt_ << "\"";
        if (owner_) {
            EXPECT_EQ(dlg->GetParent(), owner_) << "owner of \"" << prompt_ << "\"";
        }
        bool has_prompt = false;
        for (const wxWindow* child : dlg->GetChildren()) {
            // The prompt text is a child label and not a property of the dialog, so the children
            // are searched for one with exactly this text.
            if (auto* t = dynamic_cast<const wxStaticText*>(child); t && t->GetLabel() == prompt_) has_prompt = true;
        }
        EXPECT_TRUE(has_prompt) << "prompt \"" << prompt_ << "\" in \"" << caption_ << "\"";
        // The text is set even when the prompt ends with wxID_CANCEL, so the cancel tests also
        // show that typed text is dropped.
        dlg->SetValue(answer_);
        return id_;
    }

private:
    wxString caption_, prompt_, prefilled_, answer_;
    int id_;
    const wxWindow* owner_;
};

using Prompt = wxExpectModal<wxTextEntryDialog>;

// A message box with exactly this text, caption and button set, answered
// with `answer`.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    ExpectBox(const std::string& message, const char* caption, bool yes_no, int answer)
        : message_(wxString::FromUTF8(message)), caption_(wxString::FromUTF8(caption)), yes_no_(yes_no), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), message_);
        EXPECT_EQ(dlg->GetCaption(), caption_);
        const long style = dlg->GetMessageDialogStyle();
        // wxYES_NO consists of two bits. Comparing with the whole mask requires both buttons,
        // where a plain non-zero test would accept one.
        EXPECT_EQ((style & wxYES_NO) == wxYES_NO, yes_no_) << "buttons of \"" << message_ << "\"";
        if (!yes_no_) {
            EXPECT_TRUE(style & wxOK);
        }
        return answer_;
    }

private:
    wxString message_, caption_;
    bool yes_no_;
    int answer_;
};

ExpectBox info_box(const std::string& message) { return ExpectBox(message, "Información", false, wxID_OK); }
// For the name Uno the expected question is "¿Seguro que quieres eliminar 'Uno'?". `answer` is
// wxID_YES or wxID_NO.
ExpectBox confirm_box(const std::string& name, int answer) {
    return ExpectBox("¿Seguro que quieres eliminar '" + name + "'?", "Confirmar", true, answer);
}

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// One station laid out as the dialog writes it, over four lines and without a line end after the
// brace. Nothing is escaped here, so a caller passes names already in their JSON form.
std::string record(const std::string& name, const std::string& url) {
    return "    {\n        \"name\": \"" + name + "\",\n        \"url\": \"" + url + "\"\n    }";
}

// Matches the saved layout byte for byte, with no line end after the bracket. Tests compare the
// file with it to see that it was left alone.
const std::string two_stations = "[\n" + record("Uno", "http://127.0.0.1/uno") + ",\n" +
                                  record("Dos", "http://127.0.0.1/dos") + "\n]";

std::string cell(wxListCtrl* list, long row, int col) { return list->GetItemText(row, col).utf8_string(); }

// Joins both columns as "name | url". A station with both texts empty therefore reads " | ".
std::vector<std::string> rows(wxListCtrl* list) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(cell(list, i, 0) + " | " + cell(list, i, 1));
    return out;
}

// Sets focus along with selection, as a click on the row would, so that keys pressed afterwards
// act on that row. The second argument is the mask of states to change.
void select(wxListCtrl* list, long row) {
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

long selected_count(wxListCtrl* list) { return list->GetSelectedItemCount(); }

// The station dialog in its modal loop, if one is open.
RadioDialog* open_dialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        // Many tests build a RadioDialog without showing it. Asking for IsModal() passes over
        // those.
        if (auto* dlg = dynamic_cast<RadioDialog*>(w); dlg && dlg->IsModal()) return dlg;
    }
    return nullptr;
}

// Opens the dialog as the menu does and runs `act` from inside its modal
// loop once it is on screen. Returns true when the loop ended on its own;
// a dialog still open after the time limit is ended and counts as a failure.
bool run_modal(MediaPlayerFrame& frame, const std::function<void(RadioDialog&)>& act) {
    // open_personal() blocks until the dialog closes, so `act` is called from a timer tick inside
    // the modal loop. The flag is set before the call so that no later tick runs `act` again.
    bool acted = false;
    bool forced = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        RadioDialog* dlg = open_dialog();
        // The timer is started before the dialog exists, so early ticks find nothing and wait for
        // the next one.
        if (!dlg) return;
        // Rows have their places once the list's header and body are laid out.
        const auto laid_out = [&] {
            // The header and the body are child windows of the list. Until each has a height, row
            // positions are not usable for the pointer.
            for (const wxWindow* part : dlg->get_list()->GetChildren()) {
                if (part->GetSize().GetHeight() <= 0) return false;
            }
            return true;
        };
        if (!acted && dlg->IsShownOnScreen() && laid_out()) {
            acted = true;
            act(*dlg);
        } else if (std::chrono::steady_clock::now() > deadline) {
            // Tells a dialog ended by this limit from one that closed by itself; the return value
            // needs both flags.
            forced = true;
            dlg->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(20);
    frame.stations().open_personal();
    timer.Stop();
    // False as well when no dialog ever came up, since `acted` is then still unset.
    return acted && !forced;
}

// Leaves this process without write access to `folder` while it lives: as
// root by taking on the user "nobody" as effective user, otherwise by
// taking away the folder's write bits.
class NoWriteAccess {
public:
    explicit NoWriteAccess(const fs::path& folder) : folder_(folder) {
        // Root is not held back by permission bits, so removing them would have no effect there.
        // Only another user makes the save fail in that case.
        if (::geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            ok_ = true;
            return;
        }
        const passwd* pw = ::getpwnam("nobody");
        if (!pw) {
            why_ = "there is no user \"nobody\"";
            return;
        }
        // Only the effective user changes. The real user stays root, and that is what lets the
        // destructor switch back.
        if (::seteuid(pw->pw_uid) != 0) {
            why_ = "seteuid to \"nobody\" was refused";
            return;
        }
        // Kept apart from ok_ because the destructor must undo a change of user differently from a
        // change of permissions.
        dropped_ = true;
        ok_ = true;
    }
    ~NoWriteAccess() {
        if (dropped_) {
            if (::seteuid(0) != 0) std::abort();  // the rest of the run would be meaningless
        } else if (ok_) {
            // The owner's bit is enough for this process to write in the folder again and for the
            // folder to be emptied. When the constructor failed, neither branch runs.
            fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    // A copy would undo the restriction when it is destroyed, while the original is still meant to
    // hold it.
    NoWriteAccess(const NoWriteAccess&) = delete;
    NoWriteAccess& operator=(const NoWriteAccess&) = delete;
    // Must be asked before relying on the restriction; when it is false, why() gives the reason.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    fs::path folder_;
    bool ok_ = false;
    bool dropped_ = false;
    std::string why_;
};

class RadioDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before the frame is built, so that the data folder is looked for under the temporary
        // home and not under that of the person running the tests.
        env.set("HOME", home.str());
        frame = new MediaPlayerFrame({}, scripted_engine(&engine));
        // Tests write into this folder directly and list it, and both need it to exist.
        fs::create_directories(data_dir);
    }
    void TearDown() override {
        frame->get_player().stop();
        frame->Destroy();
        // Gives the event loop time to delete the frame, which Destroy() only schedules.
        run_for(50ms);
    }

    // File names alone, sorted by the set. Comparing the whole set also reveals stray files that a
    // save might leave behind.
    std::set<std::string> data_files() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(data_dir)) out.insert(e.path().filename().string());
        return out;
    }

    TempDir home;
    ScopedEnv env;
    // Members are initialised in the order they are declared: `home` has to come before this path,
    // and this path before `file`.
    fs::path data_dir = home.path() / "Orvane Media Player";
    fs::path file = data_dir / "radios.json";
    MediaPlayerFrame* frame = nullptr;
    ScriptedEngine* engine = nullptr;
};

TEST_F(RadioDialogTest, WindowAndControls) {
    // The dialog is built but never shown. Its controls and sizers exist after construction, which
    // is all this test looks at.
    RadioDialog dlg(frame, frame->playback());
    EXPECT_EQ(dlg.GetTitle(), "Gestionar Emisoras de Radio");
    EXPECT_EQ(dlg.GetSize(), wxSize(500, 450));
    EXPECT_EQ(dlg.GetParent(), frame);
    // wx adds wxTAB_TRAVERSAL to dialogs by itself, so it is masked out before the comparison.
    EXPECT_EQ(dlg.GetWindowStyleFlag() & ~wxTAB_TRAVERSAL, wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(dlg.GetBackgroundColour(), wxColour("#1a1a1a"));
    EXPECT_EQ(dlg.get_radio_file(), file.string());

    wxListCtrl* list = dlg.get_list();
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_EQ(list->GetBackgroundColour(), wxColour("#121212"));
    EXPECT_EQ(list->GetForegroundColour(), wxColour("#ffffff"));
    ASSERT_EQ(list->GetColumnCount(), 2);
    const std::pair<const char*, int> columns[] = {{"Nombre Emisora", 180}, {"URL del Stream", 280}};
    for (int c = 0; c < 2; ++c) {
        wxListItem col;
        // Only the fields in the mask are filled in by GetColumn, and all three are compared
        // below.
        col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(list->GetColumn(c, col));
        EXPECT_EQ(col.GetText(), columns[c].first);
        EXPECT_EQ(col.GetWidth(), columns[c].second);
        EXPECT_EQ(col.GetAlign(), wxLIST_FORMAT_LEFT);
    }

    wxSizer* top = dlg.GetSizer();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dynamic_cast<wxBoxSizer*>(top)->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(top->GetItemCount(), 2u);
    // A bare 0 could also be a null window or sizer pointer and make the overloaded call
    // ambiguous; the typed zero picks the index version.
    wxSizerItem* list_item = top->GetItem(std::size_t{0});
    EXPECT_EQ(list_item->GetWindow(), list);
    EXPECT_EQ(list_item->GetProportion(), 1);
    EXPECT_EQ(list_item->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(list_item->GetBorder(), 10);
    wxSizerItem* row_item = top->GetItem(std::size_t{1});
    auto* row = dynamic_cast<wxBoxSizer*>(row_item->GetSizer());
    // Null when the second item holds no horizontal or vertical box sizer. Stopping here keeps the
    // lines below from using it.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetOrientation(), wxHORIZONTAL);
    EXPECT_EQ(row_item->GetProportion(), 0);
    EXPECT_EQ(row_item->GetFlag(), wxCENTER | wxBOTTOM);
    EXPECT_EQ(row_item->GetBorder(), 10);
    // In the order they must appear in the row, left to right, since the loop compares by
    // position.
    const std::pair<wxButton*, const char*> buttons[] = {
        {dlg.get_add_btn(), "Agregar"}, {dlg.get_mod_btn(), "Modificar"}, {dlg.get_del_btn(), "Eliminar"}};
    ASSERT_EQ(row->GetItemCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        wxSizerItem* b = row->GetItem(i);
        EXPECT_EQ(b->GetWindow(), buttons[i].first);
        EXPECT_EQ(buttons[i].first->GetLabel(), buttons[i].second);
        EXPECT_EQ(b->GetProportion(), 0);
        EXPECT_EQ(b->GetFlag(), wxALL);
        EXPECT_EQ(b->GetBorder(), 5);
    }
    // No OK, Cancel or Close button of its own.
    EXPECT_EQ(dlg.FindWindow(wxID_OK), nullptr);
    EXPECT_EQ(dlg.FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(RadioDialogTest, OpensWithTheFileInItsOrderAndWritesNothing) {
    {
        // There is no file at this point: a missing one gives an empty list and no message, and
        // opening does not create it.
        RadioDialog dlg(frame, frame->playback());
        EXPECT_EQ(dlg.get_list()->GetItemCount(), 0);
    }
    EXPECT_TRUE(data_files().empty()) << "no file until the first change";

    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    EXPECT_EQ(rows(dlg.get_list()),
              (std::vector<std::string>{"Uno | http://127.0.0.1/uno", "Dos | http://127.0.0.1/dos"}));
    // Opening alone must not write, not even the same stations again.
    EXPECT_EQ(read_file(file), two_stations);
}

TEST_F(RadioDialogTest, AddTakesBothTextsAsTypedAndWritesSixLines) {
    {
        RadioDialog dlg(frame, frame->playback());
        // The name is asked first and the URL second, and the expectations are used up in that
        // order. The blanks around the name test that it is not trimmed.
        wxTEST_DIALOG(click(dlg.get_add_btn()),
                      Prompt("Agregar Emisora", "Nombre de la emisora:", "", "  Radio Ñandú "),
                      Prompt("Agregar Emisora", "URL del Stream:", "", "http://127.0.0.1:8000/live"));
        EXPECT_EQ(rows(dlg.get_list()),
                  (std::vector<std::string>{"  Radio Ñandú  | http://127.0.0.1:8000/live"}));
        // The new row is not selected, so Modificar or Eliminar would need a choice first.
        EXPECT_EQ(selected_count(dlg.get_list()), 0);
    }
    EXPECT_EQ(read_file(file),
              "[\n" + record("  Radio \\u00d1and\\u00fa ", "http://127.0.0.1:8000/live") + "\n]");

    // Reopened, the name reads back as typed; an empty name is accepted and goes last.
    RadioDialog dlg(frame, frame->playback());
    EXPECT_EQ(cell(dlg.get_list(), 0, 0), "  Radio Ñandú ");
    // Neither text is required: two empty answers still add a record.
    wxTEST_DIALOG(click(dlg.get_add_btn()),
                  Prompt("Agregar Emisora", "Nombre de la emisora:", "", ""),
                  Prompt("Agregar Emisora", "URL del Stream:", "", ""));
    EXPECT_EQ(rows(dlg.get_list()).back(), " | ");
    EXPECT_EQ(dlg.get_radios().size(), 2u);
}

TEST_F(RadioDialogTest, CancellingAnAddPromptChangesNothing) {
    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    // One expectation only: cancelling the name must end the action, and a URL prompt after it
    // would be an unexpected dialog and fail the test.
    wxTEST_DIALOG(click(dlg.get_add_btn()),
                  Prompt("Agregar Emisora", "Nombre de la emisora:", "", "x", wxID_CANCEL));
    // Here the name was accepted, so this shows that nothing is stored until both prompts have
    // been confirmed.
    wxTEST_DIALOG(click(dlg.get_add_btn()),
                  Prompt("Agregar Emisora", "Nombre de la emisora:", "", "x"),
                  Prompt("Agregar Emisora", "URL del Stream:", "", "y", wxID_CANCEL));
    EXPECT_EQ(dlg.get_list()->GetItemCount(), 2);
    EXPECT_EQ(read_file(file), two_stations);
    EXPECT_EQ(data_files(), std::set<std::string>{"radios.json"});
}

TEST_F(RadioDialogTest, ModifyPrefillsAndReplacesTheRecordDroppingItsFurtherKeys) {
    // The records carry further keys, and the second has its url before its name. This shows what
    // a save keeps of each.
    write_file(file,
                "[{\"name\": \"Uno\", \"url\": \"http://127.0.0.1/uno\", \"genre\": \"jazz\"},\n"
                " {\"url\": \"http://127.0.0.1/dos\", \"name\": \"Dos\", \"fav\": true}]");
    RadioDialog dlg(frame, frame->playback());
    // Row 1 is "Dos", so the prompts below must come up filled with its texts and not with those
    // of the first row.
    select(dlg.get_list(), 1);
    wxTEST_DIALOG(click(dlg.get_mod_btn()),
                  Prompt("Modificar Emisora", "Nombre de la emisora:", "Dos", "Dos bis"),
                  Prompt("Modificar Emisora", "URL del Stream:", "http://127.0.0.1/dos", "http://127.0.0.1/bis"));
    EXPECT_EQ(rows(dlg.get_list()),
              (std::vector<std::string>{"Uno | http://127.0.0.1/uno", "Dos bis | http://127.0.0.1/bis"}));
    // The selection does not survive the change.
    EXPECT_EQ(selected_count(dlg.get_list()), 0);
    // The untouched record keeps "genre" and is only laid out anew. The modified one is written
    // from scratch with name and url, so "fav" is gone.
    EXPECT_EQ(read_file(file), "[\n    {\n        \"name\": \"Uno\",\n        \"url\": \"http://127.0.0.1/uno\",\n"
                                "        \"genre\": \"jazz\"\n    },\n" +
                                    record("Dos bis", "http://127.0.0.1/bis") + "\n]");
}

TEST_F(RadioDialogTest, CancellingAModifyPromptChangesNothing) {
    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    select(dlg.get_list(), 0);
    wxTEST_DIALOG(click(dlg.get_mod_btn()),
                  Prompt("Modificar Emisora", "Nombre de la emisora:", "Uno", "x", wxID_CANCEL));
    // No new select() is needed: the prompt is again filled with "Uno", so cancelling the first
    // time left the selection in place.
    wxTEST_DIALOG(click(dlg.get_mod_btn()),
                  Prompt("Modificar Emisora", "Nombre de la emisora:", "Uno", "x"),
                  Prompt("Modificar Emisora", "URL del Stream:", "http://127.0.0.1/uno", "y", wxID_CANCEL));
    EXPECT_EQ(cell(dlg.get_list(), 0, 0), "Uno");
    EXPECT_EQ(read_file(file), two_stations);
}

TEST_F(RadioDialogTest, ModifyAndDeleteWithoutSelectionShowTheirBoxesAndChangeNothing) {
    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    // The box is the only dialog expected, so a prompt or question following it would fail the
    // test.
    wxTEST_DIALOG(click(dlg.get_mod_btn()), info_box("Selecciona una emisora de la lista para modificar."));
    wxTEST_DIALOG(click(dlg.get_del_btn()), info_box("Selecciona una emisora para eliminar."));
    EXPECT_EQ(dlg.get_list()->GetItemCount(), 2);
    EXPECT_EQ(read_file(file), two_stations);
}

TEST_F(RadioDialogTest, DeleteAsksAndRemovesOnlyOnYes) {
    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    select(dlg.get_list(), 0);
    // The question names the selected station, and No leaves the list, the file and the selection
    // as they were. The next click asks about the same one.
    wxTEST_DIALOG(click(dlg.get_del_btn()), confirm_box("Uno", wxID_NO));
    EXPECT_EQ(dlg.get_list()->GetItemCount(), 2);
    EXPECT_EQ(read_file(file), two_stations);

    wxTEST_DIALOG(click(dlg.get_del_btn()), confirm_box("Uno", wxID_YES));
    EXPECT_EQ(rows(dlg.get_list()), (std::vector<std::string>{"Dos | http://127.0.0.1/dos"}));
    EXPECT_EQ(read_file(file), "[\n" + record("Dos", "http://127.0.0.1/dos") + "\n]");

    // Deleting clears the selection, and "Dos" has moved up to row 0, so it is selected anew.
    select(dlg.get_list(), 0);
    wxTEST_DIALOG(click(dlg.get_del_btn()), confirm_box("Dos", wxID_YES));
    EXPECT_EQ(dlg.get_list()->GetItemCount(), 0);
    // Deleting the last station leaves an empty array in the file and does not remove the file.
    EXPECT_EQ(read_file(file), "[]");
}

// A file that cannot be read whole opens with what could be read and no
// message; the first change moves it aside unchanged and tells the user,
// once, where the copy went.
TEST_F(RadioDialogTest, FileNotReadWholeIsKeptAsideAtTheFirstChangeAndTheUserIsToldWhere) {
    // `shown` is what can still be read from `bytes`: nothing behind a byte order mark, but the
    // two complete records when only the third lacks its url.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> shown;
    } cases[] = {
        {"byte_order_mark", "\xEF\xBB\xBF[{\"name\": \"Mi radio\", \"url\": \"http://127.0.0.1/x\"}]", {}},
        {"record_without_url",
         "[{\"name\":\"Uno\",\"url\":\"http://1\"},{\"name\":\"Dos\",\"url\":\"http://2\"},{\"name\":\"SinURL\"}]",
         {"Uno | http://1", "Dos | http://2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one home, so the folder is emptied before each. data_files() returns a
        // copy, which makes it fine to delete while looping over it.
        for (const auto& name : data_files()) fs::remove_all(data_dir / name);
        write_file(file, c.bytes);
        // Held by pointer because the dialog is built inside the hook's scope and used after it.
        std::unique_ptr<RadioDialog> dlg;
        {
            // Opening shows no message: with nothing expected, any box fails.
            GtestModalHook no_box(__FILE__, __LINE__);
            dlg = std::make_unique<RadioDialog>(frame, frame->playback());
        }
        EXPECT_EQ(rows(dlg->get_list()), c.shown);
        // Opening leaves the damaged file as it was; the copy is made only when a change has to be
        // saved.
        EXPECT_EQ(read_file(file), c.bytes);

        std::string told;
        // Expected in this order: the message comes after both prompts, since only then is there
        // something to save.
        wxTEST_DIALOG(click(dlg->get_add_btn()), Prompt("Agregar Emisora", "Nombre de la emisora:", "", "a"),
                      Prompt("Agregar Emisora", "URL del Stream:", "", "b"),
                      Answer<wxMessageDialog>([&](wxMessageDialog& box) {
                          EXPECT_EQ(box.GetCaption().utf8_string(), "Información");
                          told = box.GetMessage().utf8_string();
                          return wxID_OK;
                      }));
        const auto names = data_files();
        ASSERT_EQ(names.size(), 2u);
        // "radios.json" is a prefix of the copy's name and so sorts before it, which makes the
        // second entry the copy.
        const std::string aside = *std::next(names.begin());
        EXPECT_EQ(aside.rfind("radios.json.copia-", 0), 0u) << aside;
        EXPECT_EQ(told, "El archivo de radios no se pudo leer entero. Se ha guardado una copia de su contenido en:\n" +
                            (data_dir / aside).string());
        // The copy holds the original bytes, including the part that could not be read.
        EXPECT_EQ(read_file(data_dir / aside), c.bytes);

        // Told once: the next change says nothing more.
        wxTEST_DIALOG(click(dlg->get_add_btn()), Prompt("Agregar Emisora", "Nombre de la emisora:", "", "c"),
                      Prompt("Agregar Emisora", "URL del Stream:", "", "d"));
        // What could be read plus the two additions: 0 + 2 rows in the first case, 2 + 2 in the
        // second.
        std::vector<std::string> expected = c.shown;
        expected.insert(expected.end(), {"a | b", "c | d"});
        EXPECT_EQ(rows(dlg->get_list()), expected);
        // A new dialog reads all of them back, so the rewritten file is complete again.
        EXPECT_EQ(RadioDialog(frame, frame->playback()).get_radios().size(), expected.size());
    }
}

TEST_F(RadioDialogTest, FailedSaveShowsTheErrorAndKeepsTheChangeOnScreen) {
    write_file(file, two_stations);
    RadioDialog dlg(frame, frame->playback());
    {
        // Lives only for this block, so that write access is back before the file is read and the
        // dialog reopened.
        NoWriteAccess no_write(data_dir);
        // Being unable to set up the condition says nothing about the dialog, so the test is
        // skipped with the reason and not failed.
        if (!no_write.ok()) GTEST_SKIP() << "cannot take write access away: " << no_write.why();
        wxTEST_DIALOG(click(dlg.get_add_btn()), Prompt("Agregar Emisora", "Nombre de la emisora:", "", "Tres"),
                      Prompt("Agregar Emisora", "URL del Stream:", "", "http://127.0.0.1/tres"),
                      ExpectBox("Error al guardar radios: " + file.string() + ": permiso denegado", "Error",
                                false, wxID_OK));
    }
    // The station stays in the open dialog although it could not be saved.
    EXPECT_EQ(rows(dlg.get_list()).back(), "Tres | http://127.0.0.1/tres");
    EXPECT_EQ(read_file(file), two_stations);
    // The failed save leaves the old file whole and no partial or temporary one beside it.
    EXPECT_EQ(data_files(), std::set<std::string>{"radios.json"});

    // A fresh dialog sees only the two saved stations, so the third existed in memory alone.
    RadioDialog reopened(frame, frame->playback());
    EXPECT_EQ(reopened.get_list()->GetItemCount(), 2);
}

TEST_F(RadioDialogTest, StationAddedInTheOpenDialogStartsByDoubleClickAndTheDialogCloses) {
    write_file(file, two_stations);
    // Drops whatever the engine recorded while the frame was being built, so that the exact
    // comparison at the end covers this test only.
    engine->clear_calls();
    const bool closed = run_modal(*frame, [](RadioDialog& dlg) {
        // This dialog is on screen, so wx keeps it as the prompts' owner and the owner can be
        // checked by passing its address.
        wxTEST_DIALOG(click(dlg.get_add_btn()),
                      Prompt("Agregar Emisora", "Nombre de la emisora:", "", "Tres", wxID_OK, &dlg),
                      Prompt("Agregar Emisora", "URL del Stream:", "", "http://127.0.0.1/tres", wxID_OK, &dlg));
        wxListCtrl* list = dlg.get_list();
        wxRect r;
        // Rows count from 0: "Uno" and "Dos" are 0 and 1, so the station just added is row 2.
        ASSERT_TRUE(list->GetItemRect(2, r));
        wxUIActionSimulator sim;
        // The simulator wants screen coordinates. The point is 20 pixels in from the row's left
        // edge and halfway down it: a row at y 40 with height 24 gives y 52.
        const wxPoint target = list->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2));
        sim.MouseMove(target);
        // The pointer moves asynchronously, and a click sent too early would land wherever it
        // still was.
        run_until([&] { return wxGetMousePosition() == target; }, 2s);
        run_for(100ms);
        // A loaded machine may take the first click of a pair for the
        // window's activation; a user would click again, and so does this.
        for (int tries = 0; tries < 3 && dlg.IsModal(); ++tries) {
            // The loop looks at IsModal() before each attempt, so no further click is sent once
            // the dialog has closed.
            sim.MouseDblClick();
            run_until([&] { return !dlg.IsModal(); }, 2s);
        }
    });
    EXPECT_TRUE(closed) << "the dialog stayed open";
    EXPECT_EQ(playlist_rows(*frame->get_playlist()), std::vector<std::string>{"http://127.0.0.1/tres"});
    EXPECT_EQ(frame->playback().current_index(), 0);
    // Exactly one start, even if the double click had to be repeated.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location http://127.0.0.1/tres", "play"}));
}

TEST_F(RadioDialogTest, EnterStartsTheSelectedStationOnceAndClosesTheDialog) {
    write_file(file, two_stations);
    engine->clear_calls();
    const bool closed = run_modal(*frame, [](RadioDialog& dlg) {
        // Key presses go to the focused window, so the list needs the focus before Enter is sent.
        dlg.get_list()->SetFocus();
        select(dlg.get_list(), 0);
        run_for(100ms);
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    EXPECT_TRUE(closed) << "the dialog stayed open";
    // One entry and not two: Enter must not start the station once through the list and again
    // through the dialog.
    EXPECT_EQ(playlist_rows(*frame->get_playlist()), std::vector<std::string>{"http://127.0.0.1/uno"});
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location http://127.0.0.1/uno", "play"}));
}

TEST_F(RadioDialogTest, EnterWithoutSelectionDoesNothing) {
    write_file(file, two_stations);
    engine->clear_calls();
    // Recorded inside the modal loop, because after run_modal() the dialog is closed either way.
    bool still_open = false;
    const bool closed = run_modal(*frame, [&](RadioDialog& dlg) {
        dlg.get_list()->SetFocus();
        run_for(100ms);
        // Giving the list the focus must not select a row by itself, or Enter would have something
        // to start.
        ASSERT_EQ(selected_count(dlg.get_list()), 0);
        wxUIActionSimulator().Char(WXK_RETURN);
        // Leaves time for the key to arrive and for a wrongly started close to show before the
        // state is read.
        run_for(300ms);
        still_open = dlg.IsModal();
        dlg.Close();  // as the title bar's close box does
    });
    EXPECT_TRUE(still_open);
    // True here means that Close() ended the loop and not the time limit.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(playlist_rows(*frame->get_playlist()).empty());
    EXPECT_EQ(engine->calls(), std::vector<std::string>{});
}

// The keyboard alone: Esc closes the dialog, and a list of one station
// takes Down (which selects it) and Space (which starts it) without a row
// picked by the pointer first.
TEST_F(RadioDialogTest, EscCloses) {
    write_file(file, two_stations);
    engine->clear_calls();
    const bool closed = run_modal(*frame, [](RadioDialog& dlg) {
        dlg.get_list()->SetFocus();
        run_for(100ms);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_TRUE(closed) << "the dialog stayed open";
    // Closing with Esc must not start a station on the way out.
    EXPECT_EQ(engine->calls(), std::vector<std::string>{});
}

TEST_F(RadioDialogTest, TheOnlyStationIsSelectedAndStartedFromTheKeyboard) {
    write_file(file, "[\n" + record("Uno", "http://127.0.0.1/uno") + "\n]");
    engine->clear_calls();
    // Stays at -1 if the actions never ran, which tells that case from a Down key that selected
    // nothing.
    long selected = -1;
    const bool closed = run_modal(*frame, [&](RadioDialog& dlg) {
        dlg.get_list()->SetFocus();
        run_for(100ms);
        EXPECT_EQ(selected_count(dlg.get_list()), 0);
        wxUIActionSimulator().Char(WXK_DOWN);
        // The key is delivered through the event queue, so Space waits until the row is really
        // selected. After 2 seconds the test goes on and the count below reports the failure.
        run_until([&] { return selected_count(dlg.get_list()) == 1; }, 2s);
        selected = selected_count(dlg.get_list());
        wxUIActionSimulator().Char(WXK_SPACE);
    });
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(closed) << "the dialog stayed open";
    // The address is set before play, and neither call is repeated.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"set_location http://127.0.0.1/uno", "play"}));
}

}  // namespace
