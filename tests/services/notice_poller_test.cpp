/*
 * Runs the notice poller against a test server and checks what ends up on disk, what is posted and
 * which diagnostic lines come out. The fixture builds pollers that share one Posts record, and
 * their callback reads the stored copy during the post itself. Background tests run notice_thread
 * on a jthread, wait on that record and on the server's request count, then stop the thread; the
 * others call notice_attempt directly and look at the outcome once it returns. The text must be
 * stored before it is posted, so an attempt that cannot read, fetch or store posts nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "app/diagnostics.h"
#include "online/service/notice_poller.h"
#include "support/child_process.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::LineEnd;
using orvane::online::NoticePoller;
using orvane::online::notice_attempt;
using orvane::online::notice_thread;
using orvane::test::read_file;
using orvane::test::Route;
using orvane::test::ScopedEnv;
using orvane::test::TempDir;
using orvane::test::TestServer;
using orvane::test::wait_until;
using orvane::test::write_file;
namespace fs = std::filesystem;

constexpr const char* notice_path = "/software/nota.txt";

// What the poller posted, each with the stored copy as it was at that
// moment, so a post that came before the write would show.
struct Posts {
    // Guards both vectors: the callback fills them on the poller's thread while the test waits or
    // copies on its own.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    std::vector<std::string> stored_at_post;

    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return texts;
    }
    // Counts posts since the start of the test, not new ones, so a test asks for 1, then 2, then
    // 3. The predicate is tried before any wait, so an earlier post counts; false means 20 s went
    // by.
    bool wait_for_count(std::size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return texts.size() >= n; });
    }
};

class NoticePollerTest : public ::testing::Test {
protected:
    NoticePoller poller_for(const std::string& url, LineEnd line_end = LineEnd::lf) {
        NoticePoller p;
        p.notice_file = file.string();
        p.url = url;
        p.pause = 20ms;
        p.line_end = line_end;
        // Holds its own copies of the shared pointer and the path, so a later change to `file`
        // reaches only pollers built after it.
        p.post = [posts = posts, path = file](std::string text) {
            std::lock_guard lock(posts->mutex);
            // Read under the same lock as the push of the text, so entry i of both vectors belongs
            // to one post. Had B been posted before its write, this entry would still hold A.
            posts->stored_at_post.push_back(read_file(path));
            posts->texts.push_back(std::move(text));
            posts->changed.notify_all();
        };
        return p;
    }

    std::size_t notice_requests() const {
        std::size_t n = 0;
        for (const std::string& path : server.requests()) n += path == notice_path;
        return n;
    }
    // Lets the running poller make `more` further attempts.
    void let_attempts_pass(std::size_t more) {
        // Relative to the requests already seen: with 4 so far and 3 more wanted, the target is 7.
        const std::size_t target = notice_requests() + more;
        wait_until([&] { return notice_requests() >= target; }, 20s);
        ASSERT_GE(notice_requests(), target);
    }
    void serve(const std::string& body) {
        Route route;
        route.body = body;
        server.set_route(notice_path, route);
    }

    ScopedEnv env{"ORVANE_CA_FILE", orvane::test::test_ca_file()};
    TestServer server;
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path file = dir / "last_notice.txt";
    std::shared_ptr<Posts> posts = std::make_shared<Posts>();
};

// Stored with Windows line ends, read back on the next attempts as the same
// notice: stored and shown once, and only once.
TEST_F(NoticePollerTest, FirstTextIsStoredThenShownAndNeverAgain) {
    // The outer blanks and line ends go, and the inner \r\n is posted as \n; LineEnd::crlf turns
    // it back into \r\n in the stored copy. If the comparison on later attempts missed that
    // change, the notice would be posted again.
    serve("\r\n  Aviso: mantenimiento\r\nel lunes \n");
    std::jthread poller([p = poller_for(server.url(notice_path), LineEnd::crlf)](std::stop_token st) {
        notice_thread(p, st);
    });
    ASSERT_TRUE(posts->wait_for_count(1));
    let_attempts_pass(3);
    // Assigning an empty jthread asks the old one to stop and joins it, so stored_at_post can be
    // read below without the lock.
    poller = {};

    EXPECT_EQ(posts->snapshot(), std::vector<std::string>{"Aviso: mantenimiento\nel lunes"});
    EXPECT_EQ(posts->stored_at_post.front(), "Aviso: mantenimiento\r\nel lunes");
    EXPECT_EQ(read_file(file), "Aviso: mantenimiento\r\nel lunes");
    EXPECT_FALSE(fs::exists(dir / "last_notice.txt.new"));
}

TEST_F(NoticePollerTest, OnlyTheLastTextCountsAndEmptyKeepsIt) {
    serve("A");
    std::jthread poller([p = poller_for(server.url(notice_path))](std::stop_token st) {
        notice_thread(p, st);
    });
    ASSERT_TRUE(posts->wait_for_count(1));
    serve("B");
    ASSERT_TRUE(posts->wait_for_count(2));
    serve(" \r\n ");
    let_attempts_pass(2);
    EXPECT_EQ(read_file(file), "B");
    // Trimmed, this equals the stored B, so it adds no post; the blank body before it must not
    // have cleared that copy.
    serve("B\n");
    let_attempts_pass(2);
    // A was shown before, but only the last stored text is compared, so it counts as new and makes
    // the third post.
    serve("A");
    ASSERT_TRUE(posts->wait_for_count(3));
    let_attempts_pass(2);
    poller = {};

    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(posts->snapshot(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(posts->stored_at_post, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(NoticePollerTest, EachFailedAttemptWritesOneLineAndShowsNothing) {
    Route failing;
    failing.status = 503;
    // A text that would be posted if it came with a good status, so only the 503 can hold it back.
    failing.body = "Aviso";
    server.set_route(notice_path, failing);
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"unreachable", "https://127.0.0.1:9/software/nota.txt"},
        {"error status", server.url(notice_path)},
    };
    for (const auto& c : cases) {
        orvane::DiagnosticCapture diagnostics;
        for (int i = 0; i < 3; ++i) notice_attempt(poller_for(c.url));
        const auto lines = diagnostics.lines();
        for (const std::string& line : lines) {
            // A search from the end limited to position 0 can match only at the start, so this
            // tests for the prefix; the size check after it demands a reason behind the prefix.
            EXPECT_EQ(line.rfind("Error escaneando notas: ", 0), 0u) << c.what << ": " << line;
            EXPECT_GT(line.size(), std::string("Error escaneando notas: ").size()) << c.what;
        }
        EXPECT_EQ(lines.size(), 3u) << c.what;
    }
    EXPECT_TRUE(posts->snapshot().empty());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(NoticePollerTest, UnreadableStoredCopyBlocksUntilItIsFixed) {
    serve("Aviso");
    // The escape ends at the s, which is no hex digit. In UTF-8 the byte 0xED must be followed by
    // continuation bytes, and s is not one.
    write_file(file, "Av\xedso");  // Latin-1, not UTF-8
    {
        orvane::DiagnosticCapture diagnostics;
        notice_attempt(poller_for(server.url(notice_path)));
        notice_attempt(poller_for(server.url(notice_path)));
        const auto lines = diagnostics.lines();
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string& line : lines) EXPECT_EQ(line.rfind("Error escaneando notas: ", 0), 0u) << line;
    }
    EXPECT_TRUE(posts->snapshot().empty());
    EXPECT_EQ(read_file(file), "Av\xedso");

    // Readable and different from the served text, so the next attempt replaces it and posts.
    write_file(file, "Otro");
    notice_attempt(poller_for(server.url(notice_path)));
    EXPECT_EQ(posts->snapshot(), std::vector<std::string>{"Aviso"});
    EXPECT_EQ(read_file(file), "Aviso");
}

TEST_F(NoticePollerTest, StoredCopyThatCannotBeWrittenIsRetried) {
    serve("Aviso");
    // Must be changed before poller_for, which copies the path into the poller and its callback.
    file = dir / "falta" / "last_notice.txt";  // a folder that is not there yet
    {
        orvane::DiagnosticCapture diagnostics;
        notice_attempt(poller_for(server.url(notice_path)));
        const auto lines = diagnostics.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Error escaneando notas: ", 0), 0u) << lines[0];
    }
    EXPECT_TRUE(posts->snapshot().empty());

    fs::create_directory(dir / "falta");
    notice_attempt(poller_for(server.url(notice_path)));
    EXPECT_EQ(posts->snapshot(), std::vector<std::string>{"Aviso"});
    EXPECT_EQ(read_file(file), "Aviso");
}

// A data folder the user may not write, holding a stored copy the user may:
// the new notice is stored in place and shown.
TEST_F(NoticePollerTest, WritableStoredCopyInAFolderWithoutWriteAccessIsRewritten) {
    serve("Aviso nuevo");
    write_file(file, "Aviso viejo");
    // The child gives up its user below, so it is the bits for others that let it read and rewrite
    // this file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write);
    const std::string result = orvane::test::in_child([&]() -> std::string {
        if (auto why = orvane::test::become_nobody(); !why.empty()) return why;
        orvane::DiagnosticCapture diagnostics;
        notice_attempt(poller_for(server.url(notice_path)));
        std::string out;
        for (const std::string& line : diagnostics.lines()) out += line + "\n";
        const auto shown = posts->snapshot();
        // Diagnostic lines come first in the result, so the exact comparison below also fails if
        // the attempt wrote any.
        return out + (shown.empty() ? "nothing shown" : "shown: " + shown.front());
    });
    if (orvane::test::skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "shown: Aviso nuevo");
    EXPECT_EQ(read_file(file), "Aviso nuevo");
    EXPECT_FALSE(fs::exists(dir / "last_notice.txt.new"));
}

// A notice that is too long, or too slow to arrive in whole, is one more
// failed attempt: nothing is stored or shown.
TEST_F(NoticePollerTest, ANoticeOverItsCapOrDeadlineIsAFailedAttempt) {
    Route big;
    big.body = std::string(2000, 'a');
    server.set_route("/big", big);
    Route slow;
    slow.body = "Aviso lento";
    slow.trickle_seconds = 0.3;
    server.set_route("/slow", slow);
    const struct {
        const char* path;
        std::string line;
    } cases[] = {
        {"/big", "Error escaneando notas: la respuesta supera el tamaño máximo de 1000 bytes"},
        {"/slow", "Error escaneando notas: el servidor no completó la respuesta en 1 s"},
    };
    for (const auto& c : cases) {
        NoticePoller p = poller_for(server.url(c.path));
        // The expected lines quote these limits, so both change together. The 2000 bytes of /big
        // exceed the cap, while the 11 of /slow stay under it and leave only the deadline to fail.
        p.limits.max_bytes = 1000;
        p.limits.deadline = 1s;
        orvane::DiagnosticCapture diagnostics;
        notice_attempt(p);
        EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(posts->snapshot().empty());
    EXPECT_FALSE(fs::exists(file));
}

// Something that is no file in the stored copy's place (a FIFO, which no
// one ever writes, or a folder) fails the attempt at once, as an unreadable
// copy does, instead of holding the poller.
TEST_F(NoticePollerTest, AStoredCopyThatIsNoFileFailsTheAttemptAtOnce) {
    serve("Aviso");
    // Opening a FIFO to read normally waits for a writer, so the kind of file has to be checked
    // without such a wait.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const fs::path folder = dir / "carpeta";
    fs::create_directory(folder);
    for (const fs::path& stored : {file, folder}) {
        NoticePoller p = poller_for(server.url(notice_path));
        p.notice_file = stored.string();
        orvane::DiagnosticCapture diagnostics;
        notice_attempt(p);
        EXPECT_EQ(diagnostics.lines(),
                  std::vector<std::string>{"Error escaneando notas: no se pudo leer " + stored.string() +
                                           ": no es un archivo normal"});
    }
    EXPECT_TRUE(posts->snapshot().empty());
}

}  // namespace
