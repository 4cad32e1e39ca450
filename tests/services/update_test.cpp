#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "online/service/http_client.h"
#include "online/service/installer_download.h"
#include "online/service/installer_signature.h"
#include "support/minisign_key.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::online::download_installer;
using orvane::online::fetch_installer_signature;
using orvane::online::make_private_folder;
using orvane::online::SignatureError;
using orvane::online::verify_minisign;
using orvane::online::verify_signed_installer;
using orvane::test::MinisignKeys;
using orvane::test::read_file;
using orvane::test::Route;
using orvane::test::ScopedEnv;
using orvane::test::TempDir;
using orvane::test::TestServer;
using orvane::test::write_file;
namespace fs = std::filesystem;

std::string random_bytes(std::size_t n) { return orvane::test::random_bytes(n, 42); }

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class UpdateServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keys = new MinisignKeys; }
    static void TearDownTestSuite() { delete keys; }

    struct Progress {
        std::uint64_t blocks;
        std::uint64_t block_size;
        std::int64_t total;
        bool operator==(const Progress&) const = default;
    };

    std::string download(const std::string& url, std::vector<Progress>& seen,
                         std::chrono::seconds stall = 60s) {
        return download_installer(
            url, temp.str(), "setup_2.3.exe",
            [&](std::uint64_t b, std::uint64_t s, std::int64_t t) { seen.push_back({b, s, t}); },
            stall);
    }

    static inline MinisignKeys* keys = nullptr;
    ScopedEnv env{"ORVANE_CA_FILE", orvane::test::test_ca_file()};
    TestServer server;
    TempDir temp;
};

TEST_F(UpdateServiceTest, WritesWholeBlocksIntoAPrivateFolder) {
    for (const bool send_length : {true, false}) {
        SCOPED_TRACE(send_length ? "with Content-Length" : "without Content-Length");
        const std::string body = random_bytes(3 * 8192 + 100);
        Route route;
        route.body = body;
        route.send_length = send_length;
        server.set_route("/sw/setup_2.3.exe", route);

        std::vector<Progress> seen;
        const fs::path path = download(server.url("/sw/setup_2.3.exe"), seen);

        EXPECT_EQ(read_file(path), body);
        EXPECT_EQ(path.filename(), "setup_2.3.exe");
        EXPECT_EQ(path.parent_path().parent_path(), temp.path());
        EXPECT_EQ(mode_of(path.parent_path()), 0700u);
        const std::int64_t total = send_length ? static_cast<std::int64_t>(body.size()) : -1;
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
    write_file(temp / "setup_2.3.exe", "planted");
    fs::create_directory(temp / "orvane-update-planted");

    std::vector<Progress> seen;
    const fs::path first = download(server.url("/setup_2.3.exe"), seen);
    const fs::path second = download(server.url("/setup_2.3.exe"), seen);

    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_EQ(read_file(first), "instalador");
    EXPECT_EQ(read_file(temp / "setup_2.3.exe"), "planted");
}

TEST_F(UpdateServiceTest, PrivateFolderFailsInAMissingParent) {
    EXPECT_THROW(make_private_folder((temp / "no-such").string()), std::runtime_error);
}

TEST_F(UpdateServiceTest, FailuresThrowAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        Route route;
        std::chrono::seconds stall;
        bool file_made;  // the head was a success, so the file exists
    };
    const std::string body = random_bytes(5 * 8192);
    Route cut;
    cut.body = body;
    cut.cut_after = 2 * 8192 + 10;
    Route missing;
    missing.status = 404;
    Route stalled;
    stalled.body = body;
    stalled.stall_at = 8192;
    stalled.stall_seconds = 15;
    for (const Case& c : {Case{"cut short", cut, 60s, true}, Case{"error status", missing, 60s, false},
                          Case{"stalled", stalled, 1s, true}}) {
        SCOPED_TRACE(c.name);
        server.set_route("/setup_2.3.exe", c.route);
        std::vector<Progress> seen;
        EXPECT_THROW(download(server.url("/setup_2.3.exe"), seen, c.stall),
                     orvane::online::FetchError);
        EXPECT_EQ(!seen.empty(), c.file_made);
        if (c.file_made) {
            ASSERT_GE(seen.size(), 2u);
            EXPECT_GE(seen.back().blocks, 1u);
        }
    }
}

TEST_F(UpdateServiceTest, OnlyHttpAndHttpsAreFetched) {
    write_file(temp / "local.exe", "local");
    Route redirect;
    redirect.status = 302;
    redirect.location = "file://" + (temp / "local.exe").string();
    server.set_route("/setup_2.3.exe", redirect);
    std::vector<Progress> seen;
    EXPECT_THROW(download("file://" + (temp / "local.exe").string(), seen),
                 orvane::online::FetchError);
    EXPECT_THROW(download(server.url("/setup_2.3.exe"), seen), orvane::online::FetchError);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UpdateServiceTest, MinisignAcceptsBothFormsFromThePublisherOnly) {
    const fs::path file = temp / "setup_2.3.exe";
    write_file(file, random_bytes(20000));
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "plain Ed25519" : "prehashed");
        const std::string sig = keys->publisher.sign(file, legacy);
        EXPECT_NO_THROW(verify_minisign(file.string(), sig, keys->publisher.public_line));
        try {
            verify_minisign(file.string(), sig, keys->stranger.public_line);
            ADD_FAILURE() << "a stranger's key was accepted";
        } catch (const SignatureError& e) {
            EXPECT_STREQ(e.what(), "la firma del instalador es de otra clave que la del editor");
        }
    }
}

TEST_F(UpdateServiceTest, MinisignRejectsTampering) {
    const fs::path file = temp / "setup_2.3.exe";
    const std::string content = random_bytes(20000);
    write_file(file, content);
    const std::string prehashed = keys->publisher.sign(file);
    const std::string legacy = keys->publisher.sign(file, true);

    auto with_line = [](const std::string& sig, std::size_t index, const std::string& line) {
        std::istringstream in(sig);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        lines.at(index) = line;
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    };

    struct Case {
        const char* name;
        std::string content;
        std::string signature;
        std::string key;
        std::string reason;
    };
    std::string flipped = content;
    flipped[10000] = static_cast<char>(flipped[10000] ^ 1);
    const std::vector<Case> cases{
        {"file changed (prehashed)", flipped, prehashed, keys->publisher.public_line,
         "la firma del instalador no es válida"},
        {"file changed (plain)", flipped, legacy, keys->publisher.public_line,
         "la firma del instalador no es válida"},
        {"trusted comment changed", content, with_line(prehashed, 2, "trusted comment: otro"),
         keys->publisher.public_line, "el comentario de confianza de la firma no es válido"},
        {"not a signature", content, "untrusted comment: x\nnada\n", keys->publisher.public_line,
         "la firma del instalador no tiene el formato de minisign"},
        {"garbled key", content, prehashed, "RWQ=",
         "la clave pública de las actualizaciones no es válida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, c.content);
        try {
            verify_minisign(file.string(), c.signature, c.key);
            ADD_FAILURE() << "accepted";
        } catch (const SignatureError& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
}

TEST_F(UpdateServiceTest, SignatureIsFetchedBesideThePathBeforeTheQuery) {
    const fs::path signed_file = temp / "original.exe";
    const std::string content = random_bytes(10000);
    write_file(signed_file, content);
    Route installer;
    installer.body = content;
    server.set_route("/sw/setup_2.3.exe?canal=estable", installer);
    Route signature;
    signature.body = keys->publisher.sign(signed_file);
    server.set_route("/sw/setup_2.3.exe.minisig?canal=estable", signature);
    const std::string url = server.url("/sw/setup_2.3.exe?canal=estable");

    std::vector<Progress> seen;
    const std::string path = download(url, seen);
    // No signature beside it yet.
    EXPECT_THROW(verify_signed_installer(path, keys->publisher.public_line), SignatureError);
    fetch_installer_signature(url, path, 10s);
    EXPECT_NO_THROW(verify_signed_installer(path, keys->publisher.public_line));
    EXPECT_THROW(verify_signed_installer(path, keys->stranger.public_line), SignatureError);
    try {
        verify_signed_installer(path, "");
        ADD_FAILURE() << "a build without a key accepted an installer";
    } catch (const SignatureError& e) {
        EXPECT_NE(std::string(e.what()).find("no tiene clave"), std::string::npos);
    }

    Route gone;
    gone.status = 404;
    server.set_route("/sw/setup_2.3.exe.minisig?canal=estable", gone);
    EXPECT_THROW(fetch_installer_signature(url, temp / "other.exe", 10s),
                 orvane::online::FetchError);
}

}  // namespace
