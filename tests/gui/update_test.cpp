// The update check in a real window against a local HTTPS server: the
// manual check's answers, the prompt, the download behind its progress
// dialog, and the hand-off to a verified installer (a recorder stands in for
// xdg-open).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "gui/support/gui_test.h"
#include "gui/support/scripted_engine.h"
#include "online/service/fetch_limits.h"
#include "online/service/installer_trust.h"
#include "online/update_rules.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "support/minisign_key.h"
#include "support/test_server.h"

using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// The publisher key this test binary trusts, made for the run.
std::string trusted_key;

}  // namespace

// This binary links these in place of the program's built-in identity (a
// definition in an object file keeps the library's from being linked).
namespace orvane::online {
std::string_view trusted_update_key() { return trusted_key; }
std::string_view trusted_update_publisher() { return {}; }
}  // namespace orvane::online

namespace {

using orvane::online::FetchLimits;
using orvane::online::Resource;

// The window is handed these in place of the program's limits: deadlines
// and an installer cap small enough for the tests to reach.
FetchLimits short_limits(Resource resource) {
    FetchLimits limits;
    limits.stall = std::chrono::seconds(10);
    switch (resource) {
        case Resource::update_descriptor:
        case Resource::installer_signature:
            limits.deadline = std::chrono::seconds(2);
            limits.max_bytes = 8 * 1024;
            break;
        case Resource::installer:
            limits.max_bytes = 1024 * 1024;
            break;
        case Resource::public_list:
        case Resource::notice:
            limits.deadline = std::chrono::seconds(20);
            break;
    }
    return limits;
}

constexpr const char* descriptor_path = "/software/talvik-updater.txt";

std::string random_bytes(std::size_t n) { return orvane::test::random_bytes(n, 7); }

struct Shown {
    std::string caption;
    std::string message;
    long style = 0;
    std::string yes_label;
    std::string no_label;
    // A progress dialog was still on the screen when the box came up.
    bool progress_beneath = false;
};

wxGenericProgressDialog* shown_progress_dialog();

// Takes any message box, notes it and answers with `reply`; the tests
// compare the notes with what they expect, so an extra box shows there.
Answer<wxMessageDialog> box(std::vector<Shown>& log, int reply) {
    return Answer<wxMessageDialog>([&log, reply](wxMessageDialog& dlg) {
        log.push_back({dlg.GetCaption().utf8_string(), dlg.GetMessage().utf8_string(),
                       dlg.GetMessageDialogStyle(), dlg.GetYesLabel().utf8_string(),
                       dlg.GetNoLabel().utf8_string(), shown_progress_dialog() != nullptr});
        return reply;
    });
}

wxGenericProgressDialog* shown_progress_dialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* p = dynamic_cast<wxGenericProgressDialog*>(w); p && p->IsShown()) return p;
    }
    return nullptr;
}

const std::string up_to_date = "Usted tiene la versión más reciente (2.2).";
const std::string prompt_text =
    "¡Hay una nueva versión disponible: 2.3!\nLa versión actual es 2.2.\n\n"
    "¿Desea descargar e instalar la actualización ahora?";

class UpdateCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys = new MinisignKeys;
        trusted_key = keys->publisher.public_line;
    }
    static void TearDownTestSuite() { delete keys; }

    void SetUp() override {
        trusted_key = keys->publisher.public_line;
        const std::string path = orvane::platform::get_env("PATH").value_or("");
        env.set("ORVANE_CA_FILE", test_ca_file());
        env.set("ORVANE_SERVER_BASE", server.base());
        env.set("TMPDIR", temp.str());
        // The recorder notes how many arguments it got and each of them.
        fs::create_directory(bin.path() / "b");
        write_file(bin.path() / "b" / "xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + (bin.path() / "opened").string() +
                       "'\n");
        fs::permissions(bin.path() / "b" / "xdg-open", fs::perms::owner_all);
        env.set("PATH", (bin.path() / "b").string() + ":" + path);

        Route no_notice;
        server.set_route("/software/nota.txt", no_notice);
        open_window();
    }

    // A new window's start-up check asks too; it gets a version that is not
    // newer and shows nothing.
    void open_window() {
        Route old;
        old.body = named("/sw/setup_2.2.exe") + "\n";
        server.set_route(descriptor_path, old);
        const int asked = descriptor_requests();
        frame = new MediaPlayerFrame({}, scripted_engine(), short_limits);
        frame->Show();
        ASSERT_TRUE(run_until([&] { return descriptor_requests() == asked + 1; }));
        run_for(300ms);
    }

    void TearDown() override {
        if (frame) frame->Destroy();
        run_for(100ms);
    }

    // The server by name: an address with the numeric host would carry the
    // version 127.0 whatever its file is called.
    std::string named(const std::string& path) const {
        return "https://localhost:" + std::to_string(server.port()) + path;
    }

    int descriptor_requests() const {
        int n = 0;
        for (const auto& p : server.requests()) n += p == descriptor_path;
        return n;
    }

    void offer(const std::string& address) {
        Route r;
        r.body = "\r\n " + address + " \r\n";
        server.set_route(descriptor_path, r);
    }

    // Serves `content` as the installer at `path`, with a signature of
    // `signed_content` by `key` unless `key` is null, made under the file
    // name that the address offers unless `signed_name` says otherwise.
    void serve_installer(const std::string& path, const std::string& content,
                         const std::string& signed_content, const MinisignKey* key = &keys->publisher,
                         bool send_length = true, std::string signed_name = "") {
        Route installer;
        installer.body = content;
        installer.send_length = send_length;
        // In pieces, so the bar is seen between its ends, and with a pause
        // just before the end, so it is seen at its last value.
        installer.trickle_bytes = 16384;
        installer.trickle_seconds = 0.05;
        installer.stall_at = content.size() - 10;
        installer.stall_seconds = 1;
        // And one before the head, so the bar is seen at 0 first.
        installer.delay_headers = 1;
        server.set_route(path, installer);
        if (!key) return;
        if (signed_name.empty()) signed_name = orvane::online::offered_file_name(path);
        const fs::path file = keys->dir / signed_name;
        write_file(file, signed_content);
        Route signature;
        signature.body = key->sign(file);
        const std::size_t query = path.find('?');
        server.set_route(query == std::string::npos
                             ? path + ".minisig"
                             : path.substr(0, query) + ".minisig" + path.substr(query),
                         signature);
    }

    // Runs the event loop until `done`, noting the progress bar's values.
    bool run_watching(const std::function<bool()>& done) {
        return run_until([&] {
            if (wxGenericProgressDialog* p = shown_progress_dialog()) {
                if (bar.empty() || bar.back() != p->GetValue()) bar.push_back(p->GetValue());
            }
            return done();
        }, 30s);
    }

    // Asks by hand, answers Yes to the prompt and OK to the box that ends
    // the download, and gives the boxes shown.
    std::vector<Shown> accept_offer() {
        std::vector<Shown> log;
        wxTEST_DIALOG(
            {
                frame->updates().start_check(false);
                run_watching([&] { return log.size() >= 2; });
                run_for(200ms);
            },
            box(log, wxID_YES), box(log, wxID_OK), box(log, wxID_OK).Optional());
        return log;
    }

    std::vector<std::string> opened() const {
        std::istringstream in(read_file(bin.path() / "opened"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    static inline MinisignKeys* keys = nullptr;
    TestServer server;
    TempDir temp;
    TempDir bin;
    ScopedEnv env;
    wxWeakRef<MediaPlayerFrame> frame;
    std::vector<int> bar;
};

TEST_F(UpdateCheck, ManualCheckAnswers) {
    struct Case {
        const char* name;
        std::string address;
        int status;
        std::vector<std::string> captions;  // boxes shown, by caption
        std::string message;               // of the first one
    };
    const std::vector<Case> cases{
        {"same version", named("/sw/setup_2.2.exe"), 200, {"Actualizador"}, up_to_date},
        {"older by text order", named("/sw/setup_2.10.exe"), 200, {"Actualizador"}, up_to_date},
        {"numeric host gives 127.0", server.url("/sw/setup_3.0.exe"), 200, {"Actualizador"},
         up_to_date},
        {"no version", named("/sw/setup.exe"), 200, {}, ""},
        {"white space only", "", 200, {}, ""},
        {"server error", "", 500, {"Error"},
         "No se pudo comprobar la actualización: el servidor respondió con el estado HTTP 500"},
        {"newer, answered No", named("/sw/setup_2.3.exe"), 200, {"Actualización disponible"},
         prompt_text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Route r;
        r.status = c.status;
        r.body = " \t" + c.address + "\r\n";
        server.set_route(descriptor_path, r);
        std::vector<Shown> log;
        wxTEST_DIALOG(
            {
                frame->updates().start_check(false);
                run_until([&] { return log.size() >= c.captions.size(); }, 5s);
                run_for(300ms);
            },
            box(log, wxID_NO).Optional(), box(log, wxID_OK).Optional());
        std::vector<std::string> captions;
        for (const Shown& s : log) captions.push_back(s.caption);
        EXPECT_EQ(captions, c.captions);
        if (!log.empty()) {
            EXPECT_EQ(log[0].message, c.message);
        }
    }
    EXPECT_TRUE(shown_progress_dialog() == nullptr);  // "No" downloads nothing
    for (const auto& p : server.requests()) EXPECT_EQ(p.find("/sw/"), std::string::npos) << p;
}

TEST_F(UpdateCheck, StartUpCheckIsSilentButOffersANewerVersion) {
    // A failing check at start shows nothing...
    Route broken;
    broken.status = 404;
    server.set_route(descriptor_path, broken);
    std::vector<Shown> log;
    wxTEST_DIALOG(
        {
            std::thread([f = frame.get()] { f->updates().check_now(true); }).join();
            run_for(300ms);
        },
        box(log, wxID_OK).Optional());
    EXPECT_TRUE(log.empty());

    // ...and a newer version brings the prompt, with its style.
    offer(named("/sw/setup_2.3.exe"));
    wxTEST_DIALOG(
        {
            std::thread([f = frame.get()] { f->updates().check_now(true); }).join();
            run_until([&] { return !log.empty(); }, 5s);
        },
        box(log, wxID_NO));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Actualización disponible");
    EXPECT_EQ(log[0].message, prompt_text);
    EXPECT_EQ(log[0].style & (wxYES_NO | wxICON_MASK), wxYES_NO | wxICON_INFORMATION);
    // Spanish whatever the user's locale.
    EXPECT_EQ(log[0].yes_label, "Sí");
    EXPECT_EQ(log[0].no_label, "No");
}

// A build that cannot check an installer never offers one: the start-up
// check says nothing, the manual one says why, and nothing is downloaded.
TEST_F(UpdateCheck, ABuildWithoutAKeyOffersNoDownload) {
    trusted_key.clear();
    serve_installer("/sw/setup_2.3.exe", "x", "x");
    offer(named("/sw/setup_2.3.exe"));
    std::vector<Shown> log;
    wxTEST_DIALOG(
        {
            std::thread([f = frame.get()] { f->updates().check_now(true); }).join();
            run_for(300ms);
        },
        box(log, wxID_YES).Optional());
    EXPECT_TRUE(log.empty());

    wxTEST_DIALOG(
        {
            frame->updates().start_check(false);
            run_until([&] { return !log.empty(); }, 5s);
            run_for(300ms);
        },
        box(log, wxID_OK), box(log, wxID_YES).Optional());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Actualizador");
    EXPECT_EQ(log[0].message,
              "Hay una nueva versión disponible: 2.3.\nEsta versión del programa no puede "
              "verificar instaladores, así que no puede descargarla ni instalarla.");
    for (const auto& p : server.requests()) EXPECT_EQ(p.find("/sw/"), std::string::npos) << p;
}

// A descriptor that comes a byte at a time: the manual check waits on its
// own task, so a second launch's files, posted to the window as the
// listener posts them, are taken in while it waits, and the check ends at
// its deadline with its box. (Only a process's first window gets the
// instance port, so the hand-off is posted here the listener's way.)
TEST_F(UpdateCheck, ASlowDescriptorHoldsNothingAndEndsAtItsDeadline) {
    Route slow;
    slow.body = named("/sw/setup_2.3.exe") + "\n";
    slow.trickle_seconds = 0.5;
    server.set_route(descriptor_path, slow);
    write_file(temp / "a.mp3", "x");
    std::vector<Shown> log;
    bool handed_over_while_waiting = false;
    wxTEST_DIALOG(
        {
            const auto start = std::chrono::steady_clock::now();
            frame->updates().start_check(false);
            std::atomic<bool> sent = false;
            std::thread launch([&, f = frame.get()] {
                f->CallAfter([f, path = (temp / "a.mp3").string()] { f->HandleExternalFiles({path}); });
                sent = true;
            });
            run_until([&] { return frame->get_playlist()->count() == 1; }, 10s);
            std::cout << "hand-off applied "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count()
                      << " ms after the check was asked for\n";
            handed_over_while_waiting = frame->get_playlist()->count() == 1 && log.empty();
            run_until([&] { return sent && !log.empty(); }, 10s);
            launch.join();
        },
        box(log, wxID_OK));
    EXPECT_TRUE(handed_over_while_waiting) << "the hand-off waited for the check";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Error");
    EXPECT_EQ(log[0].message,
              "No se pudo comprobar la actualización: el servidor no completó la respuesta en 2 s");
}

TEST_F(UpdateCheck, VerifiedInstallerIsStartedAndTheWindowCloses) {
    for (const bool send_length : {true, false}) {
        SCOPED_TRACE(send_length ? "with Content-Length" : "without Content-Length");
        if (!frame) open_window();
        bar.clear();
        fs::remove(bin.path() / "opened");
        const std::string content = random_bytes(40 * 8192 + 123);
        serve_installer("/sw/setup_2.3.exe", content, content, &keys->publisher, send_length);
        offer(named("/sw/setup_2.3.exe"));
        std::vector<Shown> log;
        wxTEST_DIALOG(
            {
                frame->updates().start_check(false);
                run_watching([&] { return !frame; });
            },
            box(log, wxID_YES), box(log, wxID_OK).Optional());

        ASSERT_EQ(log.size(), 1u) << (log.empty() ? std::string() : log.back().message);
        EXPECT_FALSE(frame) << "the window stayed open";
        const auto args = opened();
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "1");  // one argument: the path
        const fs::path installer = args[1];
        EXPECT_EQ(installer.filename(), "setup_2.3.exe");
        EXPECT_EQ(installer.parent_path().parent_path(), temp.path());
        EXPECT_EQ(read_file(installer), content);

        ASSERT_FALSE(bar.empty()) << "no progress dialog was seen";
        EXPECT_EQ(bar.front(), 0);
        if (send_length) {
            EXPECT_EQ(bar.back(), 99);
            EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
            EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int v) { return v > 0 && v < 99; }));
        } else {
            EXPECT_EQ(bar, std::vector<int>{0});
        }
    }
}

TEST_F(UpdateCheck, UnverifiedInstallerIsNotStarted) {
    const std::string content = random_bytes(3 * 8192);
    std::string tampered = content;
    tampered[100] = static_cast<char>(tampered[100] ^ 1);

    // Found wrong in the signature, before the installer is fetched: the
    // download fails and leaves nothing.
    struct Early {
        const char* name;
        const MinisignKey* key;  // null: no signature
        std::string signed_name;
        std::string reason;
    };
    const std::vector<Early> early{
        {"wrong key", &keys->stranger, "",
         "la firma del instalador es de otra clave que la del editor"},
        {"no signature", nullptr, "",
         "no se pudo descargar la firma del instalador: el servidor respondió con el estado HTTP "
         "404"},
        {"older installer offered as newer", &keys->publisher, "setup_2.2.exe",
         "la firma del instalador es de otro archivo (setup_2.2.exe) que el ofrecido "
         "(setup_2.3.exe)"},
    };
    for (const Early& c : early) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/sw/") + c.name[0] + "/setup_2.3.exe";
        serve_installer(path, content, content, c.key, true, c.signed_name);
        offer(named(path));
        const std::vector<Shown> log = accept_offer();

        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].caption, "Error de Actualización");
        EXPECT_EQ(log[1].message, "Error durante la descarga: " + c.reason);
        const auto requests = server.requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), path), 0)
            << "the installer was fetched";
        EXPECT_TRUE(fs::is_empty(temp.path()));
        EXPECT_TRUE(frame);
        EXPECT_TRUE(shown_progress_dialog() == nullptr);
    }

    // Bytes that fail their signature are kept where the message says.
    fs::remove(bin.path() / "opened");
    // A query after ".exe": the file is saved as talvik_setup.exe.
    const std::string path = "/sw/t/setup_2.3.exe?canal=1";
    serve_installer(path, tampered, content);
    offer(named(path));
    const std::vector<Shown> log = accept_offer();

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].caption, "Error");
    const std::string head =
        "No se pudo ejecutar el instalador: la firma del instalador no es válida"
        "\n\nEl archivo se encuentra en: ";
    ASSERT_EQ(log[1].message.substr(0, head.size()), head);
    const fs::path installer = log[1].message.substr(head.size());
    EXPECT_EQ(installer.filename(), "talvik_setup.exe");
    EXPECT_EQ(read_file(installer), tampered);
    EXPECT_TRUE(frame);
    EXPECT_FALSE(fs::exists(bin.path() / "opened")) << "an unverified installer was started";
    EXPECT_TRUE(shown_progress_dialog() == nullptr);
}

TEST_F(UpdateCheck, FailedDownloadClosesTheDialogSaysWhyAndLeavesNothing) {
    struct Case {
        const char* name;
        std::string descriptor;
        Route installer;
        std::string reason_start;  // of {e}
    };
    Route cut;
    cut.body = random_bytes(10 * 8192);
    cut.cut_after = 4 * 8192;
    Route gone;
    gone.status = 404;
    Route too_big;
    too_big.body = random_bytes(1024 * 1024 + 1);
    Route endless = too_big;
    endless.send_length = false;
    const std::vector<Case> cases{
        {"connection dropped", named("/sw/setup_2.3.exe"), cut, "la transferencia se interrumpió ("},
        {"error status", named("/sw/setup_2.3.exe"), gone,
         "el servidor respondió con el estado HTTP 404"},
        {"longer than the cap", named("/sw/setup_2.3.exe"), too_big,
         "la respuesta supera el tamaño máximo de 1048576 bytes"},
        {"no length, longer than the cap", named("/sw/setup_2.3.exe"), endless,
         "la respuesta supera el tamaño máximo de 1048576 bytes"},
        // Taken whole as the address, which no server can serve.
        {"two lines", "2.3\n" + named("/sw/setup_2.3.exe"), cut,
         "no se pudo descargar la firma del instalador: la dirección no es válida ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_installer("/sw/setup_2.3.exe", c.installer.body, c.installer.body);
        server.set_route("/sw/setup_2.3.exe", c.installer);
        offer(c.descriptor);
        bar.clear();
        const std::vector<Shown> log = accept_offer();

        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].caption, "Error de Actualización");
        const std::string head = "Error durante la descarga: " + c.reason_start;
        EXPECT_EQ(log[1].message.substr(0, head.size()), head) << log[1].message;
        EXPECT_GT(log[1].message.size(), std::string("Error durante la descarga: ").size());
        EXPECT_FALSE(log[1].progress_beneath) << "the progress dialog stayed under the box";
        EXPECT_TRUE(shown_progress_dialog() == nullptr);
        EXPECT_TRUE(frame->IsEnabled()) << "the window takes no input";
        EXPECT_FALSE(fs::exists(bin.path() / "opened"));
        EXPECT_TRUE(fs::is_empty(temp.path())) << "a failed download left files behind";
    }
}

// The progress dialog's button ends a download that has stalled: the
// dialog goes without a word, the window takes input again and the partial
// file and its folder are gone.
TEST_F(UpdateCheck, CancellingTheDownloadEndsItAndLeavesNothing) {
    const std::string content = random_bytes(20 * 8192);
    serve_installer("/sw/setup_2.3.exe", content, content);
    Route stalled;
    stalled.body = content;
    stalled.stall_at = 8 * 8192;
    stalled.stall_seconds = 120;
    server.set_route("/sw/setup_2.3.exe", stalled);
    offer(named("/sw/setup_2.3.exe"));
    std::vector<Shown> log;
    wxTEST_DIALOG(
        {
            frame->updates().start_check(false);
            ASSERT_TRUE(run_until([&] {
                wxGenericProgressDialog* p = shown_progress_dialog();
                return p && p->GetValue() > 0;
            }, 30s));
            EXPECT_FALSE(fs::is_empty(temp.path()));
            // Over the middle of the main window, not in a corner of the screen.
            const wxRect dialog = shown_progress_dialog()->GetScreenRect();
            const wxRect main = frame->GetScreenRect();
            EXPECT_LE(std::abs(dialog.GetX() + dialog.GetWidth() / 2 - (main.GetX() + main.GetWidth() / 2)), 40);
            EXPECT_LE(std::abs(dialog.GetY() + dialog.GetHeight() / 2 - (main.GetY() + main.GetHeight() / 2)), 40);
            auto* cancel = dynamic_cast<wxButton*>(shown_progress_dialog()->FindWindow(wxID_CANCEL));
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->GetLabel(), "Cancelar");
            EXPECT_TRUE(cancel->IsShown() && cancel->IsEnabled());
            click(cancel);
            run_until([&] { return shown_progress_dialog() == nullptr; }, 10s);
            // The download sees the stop at its next progress call (about
            // once a second while the server stalls), then removes its file.
            run_until([&] { return fs::is_empty(temp.path()); }, 5s);
            run_for(300ms);
        },
        box(log, wxID_YES), box(log, wxID_OK).Optional());

    ASSERT_EQ(log.size(), 1u) << (log.empty() ? std::string() : log.back().message);  // the prompt only
    EXPECT_TRUE(shown_progress_dialog() == nullptr);
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the cancelled download left files behind";
    EXPECT_FALSE(fs::exists(bin.path() / "opened"));
}

}  // namespace
