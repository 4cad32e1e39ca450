// The single-instance probe, forward and listener over real loopback
// sockets. The test process has a network namespace of its own, so the
// instance port is free at the start.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/constants.h"
#include "app/handoff.h"
#include "app/service/instance_client.h"
#include "app/service/instance_server.h"
#include "app/service/loopback_socket.h"
#include "platform/platform.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono_literals;
using orvane::app::LoopbackSocket;
using Paths = std::vector<std::string>;
using testing::HasSubstr;
using testing::StartsWith;

constexpr uid_t OTHER_UID = 65534;  // "nobody"; no account is needed to act as it

// What a listener hands out; shared with the listener's thread, which most
// tests leave running and so may outlive the test that started it.
class Recorder {
public:
    orvane::app::HandoffPost post() {
        return [self = state_](Paths paths, orvane::app::LaunchStamp) {
            std::lock_guard lock(self->mutex);
            self->posts.push_back(std::move(paths));
            self->changed.notify_all();
        };
    }
    orvane::app::DiagnosticSink sink() {
        return [self = state_](const std::string& line) {
            std::lock_guard lock(self->mutex);
            self->lines.push_back(line);
            self->changed.notify_all();
        };
    }
    // Waits until at least `n` posts (or lines) arrived; returns them all.
    std::vector<Paths> posts(std::size_t n, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, timeout, [&] { return state_->posts.size() >= n; });
        return state_->posts;
    }
    std::vector<std::string> lines(std::size_t n, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, timeout, [&] { return state_->lines.size() >= n; });
        return state_->lines;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Paths> posts;
        std::vector<std::string> lines;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::uint16_t unused_port() {
    LoopbackSocket s = LoopbackSocket::open_tcp();
    s.bind(0);
    return s.local_port();
}

bool can_bind(std::uint16_t port) {
    try {
        LoopbackSocket s = LoopbackSocket::open_tcp();
        s.bind(port);
        return true;
    } catch (const orvane::platform::SystemError&) {
        return false;
    }
}

// A socket bound to 127.0.0.1:port as another program binds it, with no
// option of its own; closed when the object goes.
class PlainHolder {
public:
    explicit PlainHolder(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ADD_FAILURE() << "could not bind port " << port;
        }
    }
    ~PlainHolder() { close(fd_); }
    PlainHolder(const PlainHolder&) = delete;
    PlainHolder& operator=(const PlainHolder&) = delete;

private:
    int fd_;
};

LoopbackSocket connect_to(std::uint16_t port) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        try {
            LoopbackSocket s = LoopbackSocket::open_tcp();
            s.connect(port);
            return s;
        } catch (const orvane::platform::SystemError&) {
            // Bound but not yet listening.
            if (std::chrono::steady_clock::now() > end) throw;
            std::this_thread::sleep_for(10ms);
        }
    }
}

// Sends like a second launch does, and waits for the listener to close.
void send_message(std::uint16_t port, const std::string& message) {
    LoopbackSocket s = connect_to(port);
    s.send_once(message);
    try {
        s.shutdown_send();
        s.set_read_timeout(10s);
        EXPECT_EQ(s.receive_once(16), "") << "the listener never writes back";
    } catch (const orvane::platform::SystemError&) {
        // Closed with a reset (it does so with unread bytes left): just as good.
    }
}

// The rows of /proc/net/tcp whose local end is 127.0.0.1:port, read without
// touching the port itself.
std::vector<std::string> tcp_rows_on(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    char own_address[16];
    std::snprintf(own_address, sizeof own_address, "0100007F:%04X", port);
    std::string line;
    std::vector<std::string> rows;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local == own_address) rows.push_back(line);
    }
    return rows;
}

// "0A" for a listening socket.
std::string tcp_state(const std::string& row) {
    std::istringstream fields(row);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    return state;
}

bool is_listening(std::uint16_t port) {
    for (const std::string& row : tcp_rows_on(port)) {
        if (tcp_state(row) == "0A") return true;
    }
    return false;
}

// Starts a listener on a port of its own and waits until it listens. The
// wait only looks: a trial bind could take the port at the moment the
// listener binds it, and the listener would give up.
std::uint16_t start_listener(Recorder& rec,
                             std::chrono::milliseconds read_timeout = orvane::app::HANDOFF_READ_TIMEOUT) {
    const std::uint16_t port = unused_port();
    orvane::app::start_instance_server(rec.post(), rec.sink(), port, read_timeout);
    orvane::test::wait_until([&] { return is_listening(port); }, 5s, 5ms);
    return port;
}

// Runs `body` in a child process acting as another user; returns its status.
int as_other_user(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (setresgid(OTHER_UID, OTHER_UID, OTHER_UID) != 0 ||
            setresuid(OTHER_UID, OTHER_UID, OTHER_UID) != 0) {
            _exit(3);
        }
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

#define SKIP_UNLESS_ROOT()                                                                    \
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root; not run as root"

constexpr const char* PREFIX = "Error en el servidor de instancia: ";

// ---- listener ------------------------------------------------------------

TEST(InstanceListener, PostsEachMessageAsItsPathListInOrder) {
    Recorder rec;
    const std::uint16_t port = start_listener(rec);

    send_message(port, "/m/a.mp3|/m/b c.mp3||/m/ñ.mp3");
    send_message(port, "|");
    send_message(port, "/m/otra.wav");

    EXPECT_EQ(rec.posts(3), (std::vector<Paths>{{"/m/a.mp3", "/m/b c.mp3", "", "/m/ñ.mp3"},
                                                {"", ""},
                                                {"/m/otra.wav"}}));
    EXPECT_THAT(rec.lines(0, 0ms), testing::IsEmpty());
}

TEST(InstanceListener, ReadsAtMostTheSizeLimitAndNeverTakesTheCutPiece) {
    // What an older or foreign sender may still send in one piece: the
    // path cut at the limit ("/tmp" of "/tmp/...") is left out.
    Recorder rec;
    const std::uint16_t port = start_listener(rec);
    const std::string first = "/" + std::string(4089, 'a');
    send_message(port, first + "|/tmp/elegido.mp3|/lost");

    const auto posts = rec.posts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0] == Paths{first}) << posts[0].size() << " paths";
    const auto lines = rec.lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("cortada"));
}

// Each bad connection gets one diagnostic line (or none) and the listener
// then still takes a hand-off.
// The listener's read time-out where a case waits it out: shorter than the
// program's, long enough for a sender that writes at once.
constexpr std::chrono::milliseconds SHORT_READ_TIMEOUT = 500ms;

struct BadConnection {
    const char* name;
    std::function<void(std::uint16_t port)> send;
    const char* diagnostic;  // nullptr: none expected
    std::chrono::milliseconds read_timeout = orvane::app::HANDOFF_READ_TIMEOUT;
};

void PrintTo(const BadConnection& c, std::ostream* os) { *os << c.name; }

class InstanceListenerSurvives : public testing::TestWithParam<BadConnection> {};

TEST_P(InstanceListenerSurvives, ABadConnectionAndTakesTheNextHandoff) {
    Recorder rec;
    const std::uint16_t port = start_listener(rec, GetParam().read_timeout);

    GetParam().send(port);
    send_message(port, "/m/despues.mp3");

    EXPECT_EQ(rec.posts(1), (std::vector<Paths>{{"/m/despues.mp3"}}));
    const auto lines = rec.lines(1, GetParam().diagnostic ? GetParam().read_timeout + 5s : 500ms);
    if (GetParam().diagnostic) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], StartsWith(PREFIX));
        EXPECT_THAT(lines[0], HasSubstr(GetParam().diagnostic));
    } else {
        EXPECT_THAT(lines, testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceListenerSurvives,
    testing::Values(
        BadConnection{"ClosedWithoutSending",
                      [](std::uint16_t port) { send_message(port, ""); }, nullptr},
        BadConnection{"NotUtf8", [](std::uint16_t port) { send_message(port, "/m/\xff\xfe"); },
                      "UTF-8"},
        // What a web page could make a browser send: not a hand-off.
        BadConnection{"HttpRequest",
                      [](std::uint16_t port) {
                          send_message(port,
                                       "GET /x|/m/a.mp3|y HTTP/1.1\r\nHost: 127.0.0.1:50007\r\n\r\n");
                      },
                      "no es una entrega"},
        BadConnection{"RelativePiece",
                      [](std::uint16_t port) { send_message(port, "/m/a.mp3|b.mp3"); },
                      "no es una entrega"},
        BadConnection{"SizeLimitCutsACharacter",
                      [](std::uint16_t port) {
                          send_message(port, "/" + std::string(4094, 'a') + "é|/b");
                      },
                      "cortada"},
        // Left open and silent: the hand-off queued behind it still goes
        // through once the read gives up.
        BadConnection{"Silent",
                      [](std::uint16_t port) {
                          auto silent = std::make_shared<LoopbackSocket>(connect_to(port));
                          std::thread([silent] {
                              std::this_thread::sleep_for(SHORT_READ_TIMEOUT + 2s);
                          }).detach();
                      },
                      "a tiempo", SHORT_READ_TIMEOUT}),
    [](const auto& c) { return std::string(c.param.name); });

// True once the listener has accepted the connection whose own end is
// `client_port`: the listener's end of it then belongs to a socket (its
// inode, the tenth column, is no longer 0).
bool accepted(std::uint16_t port, std::uint16_t client_port) {
    char peer[16];
    std::snprintf(peer, sizeof peer, "0100007F:%04X", client_port);
    for (const std::string& row : tcp_rows_on(port)) {
        std::istringstream fields(row);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        if (remote == peer && inode != "0") return true;
    }
    return false;
}

TEST(InstanceListener, SenderThatWritesAndClosesAtOnceIsTakenOnceAccepted) {
    // A silent connection first, as would keep a listener that serves one
    // at a time from ever accepting the sender.
    Recorder rec;
    const std::uint16_t port = start_listener(rec);
    LoopbackSocket silent = connect_to(port);

    LoopbackSocket sender = connect_to(port);
    ASSERT_TRUE(orvane::test::wait_until([&] { return accepted(port, sender.local_port()); }, 2s,
                                         1ms));
    std::this_thread::sleep_for(50ms);
    sender.send_once("/m/deprisa.mp3");
    sender.close();  // gone before anything was read

    EXPECT_EQ(rec.posts(1, 2s), (std::vector<Paths>{{"/m/deprisa.mp3"}}));
    EXPECT_THAT(rec.lines(0, 0ms), testing::IsEmpty());
}

TEST(InstanceListener, SilentSenderGoneBeforeItWasReadIsIgnored) {
    Recorder rec;
    const std::uint16_t port = start_listener(rec);
    connect_to(port).close();
    send_message(port, "/m/despues.mp3");

    EXPECT_EQ(rec.posts(1), (std::vector<Paths>{{"/m/despues.mp3"}}));
    // Nothing was sent, so nothing is refused: no diagnostic line.
    const auto lines = rec.lines(0);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// Idle connections held open by some local program do not delay a launch:
// it is read as soon as it has sent, however many wait beside it (past the
// bound, the oldest are closed to make room).
TEST(InstanceListener, HandoffIsTakenAtOnceWhileIdleConnectionsAreHeld) {
    for (const std::size_t idle_count : {std::size_t{200}, orvane::app::MAX_OPEN_HANDOFF_CONNECTIONS + 50}) {
        Recorder rec;
        const std::uint16_t port = start_listener(rec);
        std::vector<LoopbackSocket> idle;
        const auto opening = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < idle_count; ++i) idle.push_back(connect_to(port));
        ASSERT_TRUE(orvane::test::wait_until(
            [&] { return accepted(port, idle.back().local_port()); }, 5s, 1ms));
        const std::size_t lines_before = rec.lines(0, 0ms).size();

        const auto start = std::chrono::steady_clock::now();
        std::thread launch([port] { send_message(port, "/m/a tiempo.mp3"); });
        const auto posts = rec.posts(1, 10s);
        const auto took = std::chrono::steady_clock::now() - start;
        launch.join();

        EXPECT_EQ(posts, (std::vector<Paths>{{"/m/a tiempo.mp3"}})) << idle_count << " idle";
        // Taken before any of the idle connections' read time-outs ran out.
        const auto lines = rec.lines(0, 0ms);
        for (std::size_t i = lines_before; i < lines.size(); ++i) {
            EXPECT_THAT(lines[i], testing::Not(HasSubstr("a tiempo"))) << idle_count << " idle";
        }
        std::printf("[ figure ] %zu idle connections opened in %.1f ms; hand-off beside them "
                    "taken in %.1f ms\n",
                    idle_count, std::chrono::duration<double, std::milli>(start - opening).count(),
                    std::chrono::duration<double, std::milli>(took).count());
    }
}

TEST(InstanceListener, ConnectionFromAnotherUserIsRefusedAndToldSo) {
    SKIP_UNLESS_ROOT();
    Recorder rec;
    const std::uint16_t port = start_listener(rec);

    // 0 when the listener answered with its refusal, 4 when it did not.
    EXPECT_EQ(as_other_user([port] {
                  std::string reply;
                  try {
                      LoopbackSocket s = LoopbackSocket::open_tcp();
                      s.connect(port);
                      s.send_once("/m/ajeno.mp3");
                      s.shutdown_send();
                      s.set_read_timeout(10s);
                      for (std::string got; !(got = s.receive_once(64)).empty();) reply += got;
                  } catch (const orvane::platform::SystemError&) {
                  }
                  if (reply != orvane::app::HANDOFF_REFUSED_REPLY) _exit(4);
              }),
              0);
    send_message(port, "/m/propio.mp3");

    EXPECT_EQ(rec.posts(1), (std::vector<Paths>{{"/m/propio.mp3"}}));
    const auto lines = rec.lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith(PREFIX));
    EXPECT_THAT(lines[0], HasSubstr("otro usuario"));
}

// Another user floods the port with connections; every hand-off of this
// user sent meanwhile still arrives.
TEST(InstanceListener, AnotherUsersFloodLosesNoHandoffOfThisUser) {
    SKIP_UNLESS_ROOT();
    Recorder rec;
    const std::uint16_t port = start_listener(rec);
    std::atomic<bool> flooding{true};
    std::atomic<long> flood_connections{0};
    std::thread flood([&] {
        const int status = as_other_user([port] {
            // Connections held open, the oldest let go, for three seconds.
            std::vector<int> held;
            long made = 0;
            const auto end = std::chrono::steady_clock::now() + 3s;
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            while (std::chrono::steady_clock::now() < end) {
                // Not held up by a full queue: as fast as the system takes them.
                const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (s < 0) continue;
                if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                    errno == EINPROGRESS) {
                    ++made;
                }
                held.push_back(s);
                if (held.size() > 700) {
                    close(held.front());
                    held.erase(held.begin());
                }
            }
            _exit(static_cast<int>(std::min<long>(made / 1000, 250)));
        });
        flood_connections = WIFEXITED(status) ? WEXITSTATUS(status) * 1000L : -1;
        flooding = false;
    });
    std::this_thread::sleep_for(300ms);  // the flood under way

    // Launches side by side, as many users' tools would start them; each
    // waits as long as the flood lets it.
    constexpr int HANDOFFS = 15;
    std::vector<std::thread> launches;
    for (int i = 0; i < HANDOFFS; ++i) {
        launches.emplace_back([port, i] { send_message(port, "/m/propio" + std::to_string(i) + ".mp3"); });
        std::this_thread::sleep_for(50ms);
    }
    const bool flood_outlasted_launches_start = flooding;
    for (auto& t : launches) t.join();
    flood.join();
    EXPECT_TRUE(flood_outlasted_launches_start);

    auto posts = rec.posts(HANDOFFS, 10s);
    std::sort(posts.begin(), posts.end());
    std::vector<Paths> expected;
    for (int i = 0; i < HANDOFFS; ++i) expected.push_back({"/m/propio" + std::to_string(i) + ".mp3"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(posts, expected);
    EXPECT_GE(flood_connections.load(), 1000) << "the flood did not get going";
    std::printf("[ figure ] %ld+ connections of another user in 3 s; %zu of %d hand-offs arrived\n",
                flood_connections.load(), posts.size(), HANDOFFS);
}

TEST(InstanceListener, PortTakenEndsTheListenerWithOneLine) {
    Recorder rec;
    const std::uint16_t port = unused_port();
    {
        PlainHolder holder(port);
        orvane::app::start_instance_server(rec.post(), rec.sink(), port);
        const auto lines = rec.lines(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], StartsWith(std::string(PREFIX) + "bind: "));
    }
    // Given up for good: the freed port is not taken up again.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(can_bind(port));
}

TEST(InstanceListener, LeavesThePortBindableAfterServingConnections) {
    // A served or refused connection must not linger on the listener's
    // port, or the next run could not bind it once this one has ended.
    Recorder rec;
    const std::uint16_t port = start_listener(rec, SHORT_READ_TIMEOUT);
    send_message(port, "/m/a.mp3");
    LoopbackSocket silent = connect_to(port);
    silent.set_read_timeout(SHORT_READ_TIMEOUT + 2s);
    try {
        silent.receive_once(16);  // until the listener has given up on it
    } catch (const orvane::app::ConnectionError&) {
    }
    silent.close();
    ASSERT_EQ(rec.posts(1).size(), 1u);

    std::this_thread::sleep_for(100ms);
    std::vector<std::string> on_port;
    for (const std::string& row : tcp_rows_on(port)) {
        if (tcp_state(row) != "0A") on_port.push_back(row);
    }
    EXPECT_THAT(on_port, testing::IsEmpty());
}

TEST(InstanceListener, StopEndsItWithItsConnectionsAndFreesThePort) {
    // The window stops its listener as it goes: idle as it is then, with
    // no time limit on its wait, it must still wake, close what it holds
    // and give the port back.
    Recorder rec;
    const std::uint16_t port = unused_port();
    std::stop_source stop;
    orvane::app::start_instance_server(rec.post(), rec.sink(), port,
                                       orvane::app::HANDOFF_READ_TIMEOUT, std::nullopt,
                                       stop.get_token());
    ASSERT_TRUE(orvane::test::wait_until([&] { return is_listening(port); }, 5s, 5ms));
    LoopbackSocket held = connect_to(port);
    ASSERT_TRUE(orvane::test::wait_until([&] { return accepted(port, held.local_port()); }, 5s, 5ms));

    stop.request_stop();
    held.set_read_timeout(5s);
    EXPECT_EQ(held.receive_once(16), "") << "the held connection was not closed";
    EXPECT_TRUE(orvane::test::wait_until([&] { return can_bind(port); }, 5s, 5ms));
    EXPECT_THAT(rec.lines(0, 0ms), testing::IsEmpty());
}

// ---- sender check ----------------------------------------------------------

TEST(PeerIsSameUser, TellsOwnFromOtherUsersAndRefusesToGuess) {
    LoopbackSocket listener = LoopbackSocket::open_tcp();
    listener.bind(0);
    listener.listen(5);
    const std::uint16_t port = listener.local_port();

    LoopbackSocket own = connect_to(port);
    LoopbackSocket own_side = listener.accept();
    EXPECT_TRUE(orvane::platform::peer_is_same_user(own_side.handle()));

    own.close();
    std::this_thread::sleep_for(50ms);
    EXPECT_THROW(orvane::platform::peer_is_same_user(own_side.handle()),
                 orvane::platform::SystemError);

    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root; not run as root";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (setresuid(OTHER_UID, OTHER_UID, OTHER_UID) != 0) _exit(3);
        LoopbackSocket s = LoopbackSocket::open_tcp();
        s.connect(port);
        char c = 0;
        (void)!read(ready[0], &c, 1);  // keep the socket until the parent looked
        _exit(0);
    }
    LoopbackSocket other_side = listener.accept();
    EXPECT_FALSE(orvane::platform::peer_is_same_user(other_side.handle()));
    (void)!write(ready[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

// ---- probe and forward on the instance port --------------------------------

TEST(InstanceProbe, FreePortMeansNoInstanceAndStaysFree) {
    ASSERT_TRUE(can_bind(orvane::INSTANCE_PORT));
    EXPECT_FALSE(orvane::app::another_instance_running());
    EXPECT_TRUE(can_bind(orvane::INSTANCE_PORT));
}

TEST(InstanceProbe, AnySocketOnThePortMeansAnInstance) {
    PlainHolder holder(orvane::INSTANCE_PORT);  // bound only, not even listening
    EXPECT_TRUE(orvane::app::another_instance_running());
}

TEST(InstanceProbe, ListenerOfTheSameRunStillMeansAnInstance) {
    // Our own bind passes over expiring connections, never over a listener.
    LoopbackSocket listener = LoopbackSocket::open_tcp();
    listener.bind(orvane::INSTANCE_PORT);
    listener.listen(5);
    EXPECT_TRUE(orvane::app::another_instance_running());
}

class InstanceForward : public testing::Test {
protected:
    void SetUp() override {
        listener = LoopbackSocket::open_tcp();
        listener.bind(orvane::INSTANCE_PORT);
        listener.listen(5);
    }
    bool connection_waiting(std::chrono::milliseconds within) {
        pollfd p{static_cast<int>(listener.handle()), POLLIN, 0};
        return poll(&p, 1, static_cast<int>(within.count())) == 1;
    }
    LoopbackSocket listener;
};

TEST_F(InstanceForward, SendsOneMessageAndStaysUntilTheInstanceCloses) {
    std::atomic<bool> returned{false};
    std::thread launch([&] {
        orvane::app::forward_paths({"/m/a.mp3", "/m/b|c.mp3"});
        returned = true;
    });

    LoopbackSocket conn = listener.accept();
    // Still open, so the instance can tell who sent it.
    EXPECT_TRUE(orvane::platform::peer_is_same_user(conn.handle()));
    conn.set_read_timeout(5s);
    EXPECT_EQ(conn.receive_once(orvane::app::HANDOFF_MAX_BYTES), "/m/a.mp3|/m/b|c.mp3");
    EXPECT_EQ(conn.receive_once(16), "") << "one write, then the end of the stream";

    // The launch is still waiting for the instance's close, and ends with it.
    EXPECT_FALSE(returned);
    conn.close();
    launch.join();
    EXPECT_TRUE(returned);
}

TEST_F(InstanceForward, NoArgumentsSendNothing) {
    orvane::app::forward_paths({});
    EXPECT_FALSE(connection_waiting(300ms));
}

TEST_F(InstanceForward, GivesUpOnAHolderThatNeverAnswers) {
    // Nobody accepts: the connection sits in the queue, and the launch still
    // comes to its end once its wait is over.
    orvane::app::forward_paths({"/m/a.mp3"}, 300ms);
    EXPECT_TRUE(connection_waiting(0ms));
}

// A listener of another user on the instance port, in a child process: it
// takes one connection, writes `reply` to it, and reports through a pipe
// how many bytes it received before the end of the stream.
class OtherUsersListener {
public:
    explicit OtherUsersListener(std::string reply) {
        int ready[2];
        if (pipe(report_) != 0 || pipe(ready) != 0) ADD_FAILURE() << "pipe";
        child_ = fork();
        if (child_ == 0) {
            if (setresgid(OTHER_UID, OTHER_UID, OTHER_UID) != 0 ||
                setresuid(OTHER_UID, OTHER_UID, OTHER_UID) != 0) {
                _exit(3);
            }
            LoopbackSocket listener = LoopbackSocket::open_tcp();
            listener.bind(orvane::INSTANCE_PORT);
            listener.listen(5);
            (void)!write(ready[1], "x", 1);
            LoopbackSocket conn = listener.accept();
            if (!reply.empty()) conn.send_once(reply);
            conn.set_read_timeout(10s);
            std::size_t received = 0;
            try {
                for (std::string got; !(got = conn.receive_once(4096)).empty();) received += got.size();
            } catch (const orvane::platform::SystemError&) {
            }
            (void)!write(report_[1], &received, sizeof received);
            _exit(0);
        }
        char c = 0;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        close(ready[1]);
    }
    // Bytes the listener received; waits for the child.
    std::size_t received() {
        std::size_t n = 9999;
        (void)!read(report_[0], &n, sizeof n);
        int status = 0;
        waitpid(child_, &status, 0);
        return n;
    }
    ~OtherUsersListener() {
        close(report_[0]);
        close(report_[1]);
    }

private:
    pid_t child_ = -1;
    int report_[2] = {-1, -1};
};

TEST(ListenerIsSameUser, NamesTheOwnerOfTheListeningSocket) {
    EXPECT_THROW(orvane::platform::listener_is_same_user(orvane::INSTANCE_PORT),
                 orvane::platform::SystemError)
        << "nobody listens";
    {
        LoopbackSocket listener = LoopbackSocket::open_tcp();
        listener.bind(orvane::INSTANCE_PORT);
        listener.listen(5);
        // A connection waiting on it has the same addresses the other way
        // round only from its own side; the listener is still the one found.
        LoopbackSocket waiting = connect_to(orvane::INSTANCE_PORT);
        EXPECT_TRUE(orvane::platform::listener_is_same_user(orvane::INSTANCE_PORT));
    }
    SKIP_UNLESS_ROOT();
    OtherUsersListener other("");
    EXPECT_FALSE(orvane::platform::listener_is_same_user(orvane::INSTANCE_PORT));
    connect_to(orvane::INSTANCE_PORT).close();
    other.received();
}

TEST(InstanceForwardToAnotherUser, SendsNothingToAHolderThatIsNotOurs) {
    SKIP_UNLESS_ROOT();
    OtherUsersListener holder("");
    EXPECT_EQ(orvane::app::forward_paths({"/m/planes secretos.mp3"}), orvane::app::ForwardOutcome::Done);
    EXPECT_EQ(holder.received(), 0u);
}

TEST(InstanceForwardToAnotherUser, RefusalByTheirInstanceLetsTheLaunchGoOn) {
    // Their instance refuses us and says so; then this launch opens its own
    // window, with or without paths to play.
    SKIP_UNLESS_ROOT();
    for (const Paths& args : {Paths{"/m/mio.mp3"}, Paths{}}) {
        OtherUsersListener instance(std::string(orvane::app::HANDOFF_REFUSED_REPLY));
        EXPECT_EQ(orvane::app::forward_paths(args), orvane::app::ForwardOutcome::Refused);
        EXPECT_EQ(instance.received(), 0u);
    }
}

TEST(InstanceForwardFailures, AreIgnored) {
    ASSERT_TRUE(can_bind(orvane::INSTANCE_PORT));
    orvane::app::forward_paths({"/m/a.mp3"});  // refused: nobody there

    LoopbackSocket listener = LoopbackSocket::open_tcp();
    listener.bind(orvane::INSTANCE_PORT);
    listener.listen(5);
    // Reset at the first of many messages, then nobody accepts: the launch
    // ends after one wait, not one wait per message.
    const Paths many(100, "/" + std::string(999, 'x'));
    std::thread launch([&] { orvane::app::forward_paths(many, 300ms); });
    listener.accept().abort();
    const auto start = std::chrono::steady_clock::now();
    launch.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    SUCCEED() << "no SIGPIPE, nothing thrown";
}

}  // namespace
