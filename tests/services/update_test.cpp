/*
 * Takes the update's installer through its whole path against a local HTTPS server: download into
 * a private folder, fetching of the detached signature, and verification before a start. Checking
 * a signature has two steps: check_minisign judges its form, key and file name and returns what
 * verify_minisign then needs to check the installer's bytes. The fixture gives each test its own
 * server and folders, while the key pairs are shared by the suite. Failures are told apart by
 * exception type, FetchError for transfers and SignatureError for signatures, and often by their
 * exact text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/service/private_folder.h"
#include "online/service/http_client.h"
#include "online/service/installer_download.h"
#include "online/service/installer_signature.h"
#include "support/child_process.h"
#include "support/minisign_key.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::online::check_minisign;
using orvane::online::download_installer;
using orvane::online::FetchError;
using orvane::online::FetchFailure;
using orvane::online::FetchLimits;
using orvane::online::fetch_installer_signature;
using orvane::online::InstallerFile;
using orvane::app::make_private_folder;
using orvane::online::SignatureError;
using orvane::online::verify_minisign;
using orvane::test::MinisignKeys;
using orvane::test::read_file;
using orvane::test::Route;
using orvane::test::ScopedEnv;
using orvane::test::TempDir;
using orvane::test::TestServer;
using orvane::test::write_file;
namespace fs = std::filesystem;

// The fixed seed gives the same bytes for the same length in every run, so a failure can be
// repeated.
std::string random_bytes(std::size_t n) { return orvane::test::random_bytes(n, 42); }

// Keeps the special bits (set-id and sticky) along with the permissions, so a comparison with 0700
// also fails if one of them is set. If stat fails, the zeroed struct makes the result 0.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Limits that differ from the defaults only in how long a transfer may stand still.
FetchLimits stall_limit(std::chrono::seconds stall) {
    FetchLimits limits;
    limits.stall = stall;
    return limits;
}

// Every entry under `dir`, as paths relative to it.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    // Goes into subfolders, so it finds both a leftover private folder and a file inside it. The
    // order is unspecified, which does not matter to callers that only ask whether there is
    // anything.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out.push_back(fs::relative(e.path(), dir).string());
    }
    return out;
}

class UpdateServiceTest : public ::testing::Test {
protected:
    // The keys are made once for the suite and reached through a static pointer, because each test
    // gets a fixture object of its own.
    static void SetUpTestSuite() { keys = new MinisignKeys; }
    static void TearDownTestSuite() { delete keys; }

    // One call of the progress callback: blocks so far, block size and total length, in that
    // order. The comparison lets whole series be checked at once.
    struct Progress {
        std::uint64_t blocks;
        std::uint64_t block_size;
        std::int64_t total;
        bool operator==(const Progress&) const = default;
    };

    // Downloads under `temp` and adds each progress report to `seen`, which keeps what was
    // reported even when the download ends in an exception.
    std::unique_ptr<InstallerFile> download(const std::string& url, std::vector<Progress>& seen,
                                            const FetchLimits& limits = stall_limit(60s)) {
        return download_installer(
            url, temp.str(), "setup_2.3.exe",
            [&](std::uint64_t b, std::uint64_t s, std::int64_t t) { seen.push_back({b, s, t}); },
            limits);
    }

    // An installer file holding `content`, made as a download makes it.
    std::unique_ptr<InstallerFile> installer_with(const std::string& content,
                                                  const std::string& name = "setup_2.3.exe") {
        // The content must be finished before the file is handed over for verification, as a
        // completed download would be.
        auto file = std::make_unique<InstallerFile>(temp.str(), name);
        file->write(content);
        file->finish();
        return file;
    }

    // `content` signed under the name `name` (which minisign's trusted
    // comment carries).
    std::string signed_as(const std::string& content, const std::string& name,
                          bool legacy = false, const std::string& comment = "") {
        // Signs in a folder of its own, so `temp` holds nothing but what the code under test and
        // the test itself put there. The file must really have this name, because the signature's
        // trusted comment records it.
        const fs::path file = signing.path() / name;
        write_file(file, content);
        return keys->publisher.sign(file, legacy, comment);
    }

    static inline MinisignKeys* keys = nullptr;
    ScopedEnv env{"ORVANE_CA_FILE", orvane::test::test_ca_file()};
    TestServer server;
    TempDir temp;
    TempDir signing;
};

TEST_F(UpdateServiceTest, WritesWholeBlocksIntoAPrivateFolder) {
    for (const bool send_length : {true, false}) {
        SCOPED_TRACE(send_length ? "with Content-Length" : "without Content-Length");
        // Three full blocks and 100 bytes, 24,676 in all, so the last block is only partly filled.
        const std::string body = random_bytes(3 * 8192 + 100);
        Route route;
        route.body = body;
        route.send_length = send_length;
        server.set_route("/sw/setup_2.3.exe", route);

        std::vector<Progress> seen;
        const auto file = download(server.url("/sw/setup_2.3.exe"), seen);
        const fs::path path = file->path();

        EXPECT_EQ(read_file(path), body);
        EXPECT_EQ(path.filename(), "setup_2.3.exe");
        // Two levels up from the file is `temp`, so exactly one new folder lies between them.
        EXPECT_EQ(path.parent_path().parent_path(), temp.path());
        EXPECT_EQ(mode_of(path.parent_path()), 0700u);
        EXPECT_EQ(mode_of(path), 0600u);
        const std::int64_t total = send_length ? static_cast<std::int64_t>(body.size()) : -1;
        // Five reports for four blocks: one with count 0 before the data, then one after each
        // block, the partial one counted as a whole. The total is 24,676 when the server announces
        // a length and -1 when it does not.
        const std::vector<Progress> expected{
            {0, 8192, total}, {1, 8192, total}, {2, 8192, total}, {3, 8192, total},
            {4, 8192, total}};
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(UpdateServiceTest, EveryDownloadGetsANewFolderAndLeavesPlantedFilesAlone) {
    Route route;
    route.body = "instalador";
    server.set_route("/setup_2.3.exe", route);
    // A file with the installer's name already lies in the parent folder. The download must
    // neither write into it nor take it for its own.
    write_file(temp / "setup_2.3.exe", "planted");
    fs::create_directory(temp / "orvane-update-planted");

    std::vector<Progress> seen;
    const auto first_file = download(server.url("/setup_2.3.exe"), seen);
    // The first result is still held here, so both folders exist at once and must have different
    // names.
    const auto second_file = download(server.url("/setup_2.3.exe"), seen);
    const fs::path first = first_file->path();
    const fs::path second = second_file->path();

    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_EQ(read_file(first), "instalador");
    EXPECT_EQ(read_file(temp / "setup_2.3.exe"), "planted");
}

// Only the last folder is made; a missing parent is an error and is not created on the way.
TEST_F(UpdateServiceTest, PrivateFolderFailsInAMissingParent) {
    EXPECT_THROW(make_private_folder((temp / "no-such").string(), "orvane-update-"), std::runtime_error);
}

TEST_F(UpdateServiceTest, FailedAndCancelledDownloadsLeaveNothingBehind) {
    struct Case {
        const char* name;
        Route route;
        FetchLimits limits;
        FetchFailure kind;
        bool file_made;  // the head was a success, so the file was made
    };
    const std::string body = random_bytes(5 * 8192);
    Route cut;
    cut.body = body;
    // The connection ends after two whole blocks and 10 bytes of the 40,960, so the length
    // announced is never reached.
    cut.cut_after = 2 * 8192 + 10;
    Route missing;
    missing.status = 404;
    Route stalled;
    stalled.body = body;
    // The server sends 8192 bytes and then pauses for 15 s. That is longer than the 1 s stall
    // limit of one case, and shorter than the 60 s of the cancelled one, where only the
    // cancellation can end the transfer early.
    stalled.stall_at = 8192;
    stalled.stall_seconds = 15;
    Route endless = stalled;  // no length announced, longer than the cap
    endless.send_length = false;
    endless.stall_seconds = 0;
    FetchLimits capped = stall_limit(60s);
    // The cap is 24,576 bytes and the body has 40,960. Without an announced length the excess
    // cannot be known beforehand, so it has to be noticed while the data arrives.
    capped.max_bytes = 3 * 8192;
    std::stop_source cancelled;
    FetchLimits cancellable = stall_limit(60s);
    cancellable.cancel = cancelled.get_token();
    for (const Case& c : {Case{"cut short", cut, stall_limit(60s), FetchFailure::transfer_cut, true},
                          Case{"error status", missing, stall_limit(60s), FetchFailure::http_status,
                               false},
                          Case{"stalled", stalled, stall_limit(1s), FetchFailure::timed_out, true},
                          Case{"over the cap", endless, capped, FetchFailure::too_large, true},
                          Case{"cancelled", stalled, cancellable, FetchFailure::cancelled, true}}) {
        SCOPED_TRACE(c.name);
        server.set_route("/setup_2.3.exe", c.route);
        std::vector<Progress> seen;
        // A jthread joins when it goes out of scope, so the canceller has ended before the round's
        // variables that it refers to are gone. In the other cases it stays without a thread.
        std::jthread canceller;
        if (c.kind == FetchFailure::cancelled) {
            canceller = std::jthread([&] {
                // Waits until the download has made something in the folder, so the stop arrives
                // in the middle of a transfer and not before it began.
                orvane::test::wait_until([&] { return !entries(temp.path()).empty(); }, 10s);
                cancelled.request_stop();
            });
        }
        try {
            download(server.url("/setup_2.3.exe"), seen, c.limits);
            ADD_FAILURE() << "the download succeeded";
        } catch (const FetchError& e) {
            EXPECT_EQ(e.kind, c.kind) << e.what();
        }
        // The first report comes once the file is made. A 404 is refused before that, so it must
        // leave no report at all.
        EXPECT_EQ(!seen.empty(), c.file_made);
        // Neither the partial file nor its private folder may stay, whichever way the download
        // failed.
        EXPECT_EQ(entries(temp.path()), std::vector<std::string>{});
    }
}

TEST_F(UpdateServiceTest, OnlyHttpAndHttpsAreFetched) {
    // The file exists and can be read, so a file: address that was followed would succeed; the
    // exceptions below can only come from refusing the scheme, both when given directly and when
    // reached by a redirect.
    write_file(temp / "local.exe", "local");
    Route redirect;
    redirect.status = 302;
    redirect.location = "file://" + (temp / "local.exe").string();
    server.set_route("/setup_2.3.exe", redirect);
    std::vector<Progress> seen;
    EXPECT_THROW(download("file://" + (temp / "local.exe").string(), seen), FetchError);
    EXPECT_THROW(download(server.url("/setup_2.3.exe"), seen), FetchError);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UpdateServiceTest, TheFolderIsPrivateFromItsCreationAndTheFileIsNew) {
    // With no bits masked, the modes seen below are exactly those asked for at creation. Under a
    // usual umask a request that was too open could look right by luck. The old value is put back
    // straight after, as it holds for the whole process.
    const mode_t old = ::umask(0);
    const std::string folder = make_private_folder(temp.str(), "orvane-update-");
    auto file = std::make_unique<InstallerFile>(temp.str(), "setup_2.3.exe");
    ::umask(old);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(file->folder()), 0700u);
    EXPECT_EQ(mode_of(file->path()), 0600u);

    // Another user can neither look in, add to, nor write the installer.
    fs::permissions(temp.path(), fs::perms::all | fs::perms::sticky_bit);
    // The parent folder is open to all at this point, so what stops the other user is the private
    // folder's own mode and the parent's sticky bit, which forbids renaming what belongs to
    // somebody else.
    const std::string result = orvane::test::in_child([&]() -> std::string {
        if (auto why = orvane::test::become_nobody(); !why.empty()) return why;
        std::string got;
        // One letter for each attempt, small when refused and capital when it worked: "wCr" would
        // mean that only creating a file inside succeeded.
        got += ::open(file->path().c_str(), O_WRONLY) < 0 ? "w" : "W";
        got += ::open((file->folder() + "/x").c_str(), O_WRONLY | O_CREAT, 0644) < 0 ? "c" : "C";
        got += ::rename(file->folder().c_str(), (temp / "moved").c_str()) != 0 ? "r" : "R";
        return got;
    });
    if (orvane::test::skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "wcr");

    // A name already taken is never opened, nor made new inside a folder
    // that is not new.
    EXPECT_THROW(make_private_folder((temp / "no-such").string(), "orvane-update-"), std::runtime_error);
    // A name has to be a plain file name. With a separator or a step upwards, the installer would
    // land outside its private folder.
    for (const char* bad : {"", "..", "../x.exe", "/tmp/x.exe", "a/b.exe"}) {
        EXPECT_THROW(InstallerFile(temp.str(), bad), std::runtime_error) << bad;
    }
}

TEST_F(UpdateServiceTest, VerificationReadsTheFileItHolds) {
    const std::string content = random_bytes(20000);
    // The signature is checked for form, key and name here, before any installer is involved; the
    // returned value can then be tried against several files.
    const auto sig = check_minisign(signed_as(content, "setup_2.3.exe"),
                                    keys->publisher.public_line, "setup_2.3.exe");
    auto file = installer_with(content);
    // The pending installer takes over the file by a move, so from here on the file is reached
    // through `pending`.
    orvane::online::PendingInstaller pending{std::move(file), sig};
    EXPECT_NO_THROW(orvane::online::verify_installer(pending));
    // Whatever now lies at the path, the bytes written are the ones checked;
    // but the path no longer leads to them, so they are not started.
    write_file(temp / "other", "otro instalador");
    // The rename puts another file at the path, while the one held open lives on without a name.
    // Checking the bytes through the open file therefore still succeeds, and only the comparison
    // with the path can tell that a start would run something else.
    fs::rename(temp / "other", pending.file->path());
    EXPECT_NO_THROW(verify_minisign(*pending.file, sig));
    try {
        orvane::online::verify_installer(pending);
        ADD_FAILURE() << "a swapped installer passed";
    } catch (const SignatureError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "el instalador ya no es el archivo descargado en " + pending.file->path());
    }

    // One byte more than was signed, under a name that plays no part in this step: verify_minisign
    // judges the bytes alone.
    const auto changed = installer_with(content + "x", "b.exe");
    EXPECT_THROW(verify_minisign(*changed, sig), SignatureError);
}

TEST_F(UpdateServiceTest, MinisignAcceptsBothFormsFromThePublisherOnly) {
    const std::string content = random_bytes(20000);
    const auto file = installer_with(content);
    // minisign knows two forms: the older one signs the content itself, the other a hash of it.
    // Both must be accepted, since the signature says which one it is.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "plain Ed25519" : "prehashed");
        const std::string sig = signed_as(content, "setup_2.3.exe", legacy);
        EXPECT_NO_THROW(verify_minisign(
            *file, check_minisign(sig, keys->publisher.public_line, "setup_2.3.exe")));
        try {
            // Name and form are right and only the key differs, so the refusal must be for the
            // key, and it comes before the installer is read.
            check_minisign(sig, keys->stranger.public_line, "setup_2.3.exe");
            ADD_FAILURE() << "a stranger's key was accepted";
        } catch (const SignatureError& e) {
            EXPECT_STREQ(e.what(), "la firma del instalador es de otra clave que la del editor");
        }
    }
}

TEST_F(UpdateServiceTest, MinisignRejectsTamperingAndAnotherFile) {
    const std::string content = random_bytes(20000);
    const std::string prehashed = signed_as(content, "setup_2.3.exe");
    const std::string legacy = signed_as(content, "setup_2.3.exe", true);

    // Replaces one line of a signature, counted from 0, and puts the rest together unchanged. A
    // minisign file has four lines: untrusted comment, signature, trusted comment and the
    // signature over that comment, so index 2 is the trusted comment. at() throws if the text has
    // too few lines.
    auto with_line = [](const std::string& sig, std::size_t index, const std::string& line) {
        std::istringstream in(sig);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        lines.at(index) = line;
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    };

    // Refused before any byte of the installer is needed.
    struct FormCase {
        const char* name;
        std::string signature;
        std::string key;
        std::string offered;
        std::string reason;
    };
    // Each row breaks one thing and fixes the reason given. The changed comment still names the
    // right file, so only the signature over the comment can give it away. The older installer has
    // a perfectly valid signature of the publisher's, but for setup_1.0.exe, and passing it as 2.3
    // must fail on the name.
    const std::vector<FormCase> form_cases{
        {"trusted comment changed", with_line(prehashed, 2, "trusted comment: file:setup_2.3.exe"),
         keys->publisher.public_line, "setup_2.3.exe",
         "el comentario de confianza de la firma no es válido"},
        {"older installer offered as newer", signed_as(content, "setup_1.0.exe"),
         keys->publisher.public_line, "setup_2.3.exe",
         "la firma del instalador es de otro archivo (setup_1.0.exe) que el ofrecido "
         "(setup_2.3.exe)"},
        {"no file named", signed_as(content, "setup_2.3.exe", false, "publicado"),
         keys->publisher.public_line, "setup_2.3.exe",
         "la firma del instalador no nombra el archivo ofrecido (setup_2.3.exe)"},
        {"not a signature", "untrusted comment: x\nnada\n", keys->publisher.public_line,
         "setup_2.3.exe", "la firma del instalador no tiene el formato de minisign"},
        {"garbled key", prehashed, "RWQ=", "setup_2.3.exe",
         "la clave pública de las actualizaciones no es válida"},
    };
    for (const FormCase& c : form_cases) {
        SCOPED_TRACE(c.name);
        try {
            check_minisign(c.signature, c.key, c.offered);
            ADD_FAILURE() << "accepted";
        } catch (const SignatureError& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
    // A comment of its own passes when it names the file.
    EXPECT_NO_THROW(check_minisign(signed_as(content, "x.exe", false, "v2.3\tfile:setup_2.3.exe"),
                                   keys->publisher.public_line, "setup_2.3.exe"));

    std::string flipped = content;
    // One bit of one byte in the middle is changed. The length stays the same, so only the
    // signature can notice it.
    flipped[10000] = static_cast<char>(flipped[10000] ^ 1);
    const auto file = installer_with(flipped);
    for (const std::string& sig : {prehashed, legacy}) {
        try {
            // check_minisign passes, as the signature itself is untouched; the exact text compared
            // below belongs to the check of the bytes.
            verify_minisign(*file, check_minisign(sig, keys->publisher.public_line, "setup_2.3.exe"));
            ADD_FAILURE() << "a changed file was accepted";
        } catch (const SignatureError& e) {
            EXPECT_STREQ(e.what(), "la firma del instalador no es válida");
        }
    }
}

TEST_F(UpdateServiceTest, SignatureIsFetchedBesideThePathBeforeTheQueryAndChecked) {
    const std::string content = random_bytes(10000);
    Route signature;
    signature.body = signed_as(content, "setup_2.3.exe");
    // The suffix goes on the path and the query stays behind it: setup_2.3.exe?canal=estable leads
    // to setup_2.3.exe.minisig?canal=estable. Adding it to the end of the whole address would ask
    // for a route that is not there.
    server.set_route("/sw/setup_2.3.exe.minisig?canal=estable", signature);
    const std::string url = server.url("/sw/setup_2.3.exe?canal=estable");

    const auto sig = fetch_installer_signature(url, keys->publisher.public_line, stall_limit(10s));
    EXPECT_NO_THROW(verify_minisign(*installer_with(content), sig));
    EXPECT_THROW(fetch_installer_signature(url, keys->stranger.public_line, stall_limit(10s)),
                 SignatureError);
    try {
        fetch_installer_signature(url, "", stall_limit(10s));
        ADD_FAILURE() << "a build without a key accepted a signature";
    } catch (const SignatureError& e) {
        EXPECT_NE(std::string(e.what()).find("no tiene clave"), std::string::npos);
    }
    // Served for another name than the one offered.
    server.set_route("/sw/setup_2.4.exe.minisig", signature);
    // The offered name comes from the installer's address, here setup_2.4.exe, while the signature
    // names setup_2.3.exe. The transfer succeeds and the refusal is a SignatureError.
    EXPECT_THROW(fetch_installer_signature(server.url("/sw/setup_2.4.exe"),
                                           keys->publisher.public_line, stall_limit(10s)),
                 SignatureError);

    Route gone;
    gone.status = 404;
    server.set_route("/sw/setup_2.3.exe.minisig?canal=estable", gone);
    try {
        fetch_installer_signature(url, keys->publisher.public_line, stall_limit(10s));
        ADD_FAILURE() << "a missing signature was fetched";
    } catch (const FetchError& e) {
        // A signature that cannot be had stays a failed transfer, not a bad signature, but its
        // text says that the signature was being fetched, so it is not confused with a failure of
        // the installer itself.
        EXPECT_EQ(e.kind, FetchFailure::http_status);
        EXPECT_STREQ(e.what(), "no se pudo descargar la firma del instalador: el servidor "
                               "respondió con el estado HTTP 404");
    }
}

}  // namespace
