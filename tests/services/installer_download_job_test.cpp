// The installer download's job: the order of what it reports, the
// signature before the installer, the cancel reaching both transfers, and
// nothing left on disk when it does not finish. Stand-in transfers where
// only the job's logic matters; real HTTPS once, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/service/private_folder.h"
#include "online/service/installer_download_job.h"
#include "support/child_process.h"
#include "support/minisign_key.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using orvane::online::FetchError;
using orvane::online::FetchFailure;
using orvane::online::FetchLimits;
using orvane::online::InstallerDownloadEvents;
using orvane::online::InstallerDownloadJob;
using orvane::online::PendingInstaller;
using orvane::online::run_installer_download;
using orvane::test::TempDir;
namespace fs = std::filesystem;

using OnLength = std::function<void(std::optional<std::uint64_t>)>;
using OnData = std::function<void(std::string_view)>;

class InstallerDownloadJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keys = new orvane::test::MinisignKeys; }
    static void TearDownTestSuite() { delete keys; }

    std::string signature_of(const std::string& bytes) {
        const fs::path file = signing.path() / "setup_2.3.exe";
        orvane::test::write_file(file, bytes);
        return keys->publisher.sign(file);
    }

    // A job whose transfers are stand-ins that note what they were asked,
    // serving `installer` in 8 KiB pieces.
    InstallerDownloadJob job_serving(const std::string& installer, bool announce = true) {
        InstallerDownloadJob job;
        job.url = "https://servidor/sw/setup_2.3.exe";
        job.file_name = "setup_2.3.exe";
        job.temp_dir = temp.str();
        job.cancel = stop.get_token();
        job.public_key = keys->publisher.public_line;
        job.fetch = [this, sig = signature_of(installer)](const std::string& url, const FetchLimits& l) {
            asked.push_back("text " + url + (l.cancel.stop_possible() ? " cancelable" : ""));
            if (signature_failure) throw *signature_failure;
            return sig;
        };
        job.stream = [this, installer, announce](const std::string& url, const FetchLimits& l,
                                                 const OnLength& on_length, const OnData& on_data) {
            asked.push_back("stream " + url + (l.cancel.stop_possible() ? " cancelable" : ""));
            on_length(announce ? std::optional<std::uint64_t>(installer.size()) : std::nullopt);
            for (std::size_t at = 0; at < installer.size(); at += 8192) {
                if (stream_failure && at >= installer.size() / 2) throw *stream_failure;
                on_data(std::string_view(installer).substr(at, 8192));
            }
        };
        return job;
    }

    InstallerDownloadEvents noting() {
        InstallerDownloadEvents events;
        events.started = [this] { seen.push_back("started"); };
        events.progress = [this](int p) { seen.push_back(std::to_string(p)); };
        events.finished = [this](std::shared_ptr<PendingInstaller> p) {
            seen.push_back("finished");
            pending = std::move(p);
        };
        events.cancelled = [this] { seen.push_back("cancelled"); };
        events.failed = [this](std::string e) { seen.push_back("failed: " + e); };
        return events;
    }

    static inline orvane::test::MinisignKeys* keys = nullptr;
    TempDir temp;
    TempDir signing;
    std::stop_source stop;
    std::vector<std::string> asked;
    std::vector<std::string> seen;
    std::shared_ptr<PendingInstaller> pending;
    std::optional<FetchError> signature_failure;
    std::optional<FetchError> stream_failure;
};

TEST_F(InstallerDownloadJobTest, ReportsStartEachWholePercentOnceThenTheFinishedInstaller) {
    const std::string content = orvane::test::random_bytes(4 * 8192, 3);
    run_installer_download(job_serving(content), noting());
    // 0 blocks (the head), then 1..4 of 4: 25, 50, 75, 100.
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "25", "50", "75", "100", "finished"}));
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "text https://servidor/sw/setup_2.3.exe.minisig cancelable",
                         "stream https://servidor/sw/setup_2.3.exe cancelable"}));
    ASSERT_TRUE(pending && pending->file && pending->signature);
    EXPECT_EQ(orvane::test::read_file(pending->file->path()), content);
    EXPECT_EQ(fs::path(pending->file->path()).parent_path().parent_path(), temp.path());
    EXPECT_NO_THROW(orvane::online::verify_installer(*pending));

    // Without an announced length the bar is never moved.
    seen.clear();
    run_installer_download(job_serving(content, false), noting());
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "finished"}));
}

TEST_F(InstallerDownloadJobTest, EndsThatAreNotAFinishLeaveNothingOnDisk) {
    const std::string content = orvane::test::random_bytes(6 * 8192, 4);
    struct Case {
        const char* name;
        std::optional<FetchError> signature;
        std::optional<FetchError> stream;
        std::string ending;
        bool installer_fetched;
    };
    const std::vector<Case> cases{
        {"no signature", FetchError(FetchFailure::http_status, "estado 404"), std::nullopt,
         "failed: no se pudo descargar la firma del instalador: estado 404", false},
        {"cancelled while the signature loads", FetchError(FetchFailure::cancelled, "x"),
         std::nullopt, "cancelled", false},
        {"cut halfway", std::nullopt, FetchError(FetchFailure::transfer_cut, "cortada"),
         "failed: cortada", true},
        {"cancelled halfway", std::nullopt, FetchError(FetchFailure::cancelled, "x"), "cancelled",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        asked.clear();
        signature_failure = c.signature;
        stream_failure = c.stream;
        run_installer_download(job_serving(content), noting());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "started");
        EXPECT_EQ(seen.back(), c.ending);
        EXPECT_EQ(asked.size(), c.installer_fetched ? 2u : 1u);
        EXPECT_TRUE(fs::is_empty(temp.path())) << "files were left behind";
    }
}

// The installer is started by its path, so it is downloaded only where no
// other user can rename a folder on that path. In a shared folder without
// the sticky bit another user ("nobody") can move the download's own
// private folder away (and put theirs in its place): the job refuses such a
// folder before fetching anything. With the sticky bit they cannot, and the
// download goes ahead.
TEST_F(InstallerDownloadJobTest, ASharedFolderOthersCanChangeIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(temp.path(), fs::perms(0755));
    const struct {
        const char* what;
        fs::perms mode;
        bool refused;
    } cases[] = {{"0777 without the sticky bit", fs::perms(0777), true},
                 {"1777 like /tmp", fs::perms(01777), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = temp.path() / "compartida";
        fs::create_directory(shared);
        fs::permissions(shared, c.mode);

        // What another user can do to a private folder made there.
        const std::string folder = orvane::app::make_private_folder(shared.string(), "orvane-update-");
        const std::string moved = orvane::test::in_child([&]() -> std::string {
            if (auto why = orvane::test::become_nobody(); !why.empty()) return why;
            return ::rename(folder.c_str(), (shared / "otra").c_str()) == 0 ? "moved" : "refused";
        });
        if (orvane::test::skipped(moved)) GTEST_SKIP() << moved;
        EXPECT_EQ(moved, c.refused ? "moved" : "refused");
        fs::remove_all(shared);
        fs::create_directory(shared);
        fs::permissions(shared, c.mode);

        seen.clear();
        asked.clear();
        auto job = job_serving("instalador");
        job.temp_dir = shared.string();
        run_installer_download(job, noting());
        if (c.refused) {
            EXPECT_EQ(seen.back(), "failed: otros usuarios pueden cambiar la carpeta " + shared.string() +
                                       ", así que el instalador no se descarga en " + shared.string());
            EXPECT_TRUE(asked.empty()) << "fetched before refusing";
            EXPECT_TRUE(fs::is_empty(shared));
        } else {
            EXPECT_EQ(seen.back(), "finished");
        }
        pending.reset();
        fs::remove_all(shared);
    }
}

// The whole road over real HTTPS: signature, installer, check, and a file
// that fails its check is refused and kept for the user to find.
TEST_F(InstallerDownloadJobTest, DownloadsAndChecksOverHttps) {
    orvane::test::ScopedEnv env("ORVANE_CA_FILE", orvane::test::test_ca_file());
    orvane::test::TestServer server;
    const std::string content = orvane::test::random_bytes(3 * 8192 + 5, 5);
    orvane::test::Route installer;
    installer.body = content;
    server.set_route("/sw/setup_2.3.exe", installer);
    orvane::test::Route signature;
    signature.body = signature_of(content);
    server.set_route("/sw/setup_2.3.exe.minisig", signature);

    // By name: the numeric host would carry the version 127.0.
    const auto named = [&](const std::string& path) {
        return "https://localhost:" + std::to_string(server.port()) + path;
    };
    InstallerDownloadJob job;
    job.url = named("/sw/setup_2.3.exe");
    job.file_name = "setup_2.3.exe";
    job.temp_dir = temp.str();
    job.public_key = keys->publisher.public_line;
    run_installer_download(job, noting());
    ASSERT_EQ(seen.back(), "finished");
    EXPECT_EQ(orvane::test::read_file(pending->file->path()), content);
    EXPECT_NO_THROW(orvane::online::verify_installer(*pending));

    // Another build's key: the signature is refused before the installer
    // is fetched.
    seen.clear();
    job.public_key = keys->stranger.public_line;
    run_installer_download(job, noting());
    EXPECT_EQ(seen.back(), "failed: la firma del instalador es de otra clave que la del editor");

    // The genuine old installer with its genuine signature, offered from a
    // folder that carries a newer version: what decides "newer" is not what
    // is signed, so nothing is fetched. From its own folder it passes.
    const fs::path old_file = signing.path() / "setup_1.0.exe";
    orvane::test::write_file(old_file, "instalador 1.0");
    signature.body = keys->publisher.sign(old_file);
    installer.body = "instalador 1.0";
    for (const char* folder : {"/v9.9/", "/sw/"}) {
        server.set_route(std::string(folder) + "setup_1.0.exe", installer);
        server.set_route(std::string(folder) + "setup_1.0.exe.minisig", signature);
    }
    job.public_key = keys->publisher.public_line;
    job.file_name = "setup_1.0.exe";
    const auto requests_before = server.requests().size();
    seen.clear();
    job.url = named("/v9.9/setup_1.0.exe");
    run_installer_download(job, noting());
    EXPECT_EQ(seen.back(),
              "failed: la versión ofrecida (9.9) no es la del nombre del instalador (setup_1.0.exe)");
    EXPECT_EQ(server.requests().size(), requests_before);
    seen.clear();
    job.url = named("/sw/setup_1.0.exe");
    run_installer_download(job, noting());
    EXPECT_EQ(seen.back(), "finished");

    // Only a download's own installer can be started; a changed file is
    // refused, and stays.
    EXPECT_THROW(orvane::online::start_installer(pending->file->path(), nullptr),
                 orvane::online::SignatureError);
    const std::string path = pending->file->path();
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(10);
        f.put('!');
    }
    EXPECT_THROW(orvane::online::start_installer(path, pending), orvane::online::SignatureError);
    pending.reset();
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
