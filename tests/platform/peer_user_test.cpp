// The sender check on real loopback connections.
#include <gtest/gtest.h>

#include "platform/windows_peer.h"
#include "win_test_util.h"

namespace platform = orvane::platform;
using orvane::test::EnvOverride;
using orvane::test::SelfAsChild;

namespace {

class Loopback : public testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override {
        for (SOCKET s : sockets_) ::closesocket(s);
        ::WSACleanup();
    }
    SOCKET make() {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s != INVALID_SOCKET) sockets_.push_back(s);
        return s;
    }
    // A listening socket on 127.0.0.1 and a port of the system's choice.
    SOCKET listen_on_loopback(u_short& port) {
        const SOCKET listener = make();
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        int len = sizeof addr;
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        port = ntohs(addr.sin_port);
        return listener;
    }
    SOCKET connect_to(u_short port) {
        const SOCKET s = make();
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return s;
    }
    std::vector<SOCKET> sockets_;
};

TEST_F(Loopback, PeerIsFoundInAnotherProcess) {
    u_short port = 0;
    const SOCKET listener = listen_on_loopback(port);
    EnvOverride env("ORVANE_PEER_PORT", std::to_string(port));
    const SelfAsChild child("connect");
    ASSERT_TRUE(child.started());
    const SOCKET accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    sockets_.push_back(accepted);
    // Wine connects in its server process and hands the child its socket
    // only when the child first uses it; until then the table names no
    // owner (0). The child's byte shows that it has.
    char byte;
    ASSERT_EQ(::recv(accepted, &byte, 1, 0), 1);

    // The child's row, not our own end of the same connection.
    EXPECT_EQ(platform::loopback_peer_process_id(accepted), child.id());
    EXPECT_TRUE(platform::peer_is_same_user(static_cast<std::intptr_t>(accepted)));

    ::closesocket(accepted);
    sockets_.pop_back();
    child.wait(30000);
}

TEST_F(Loopback, ListenerIsFoundByItsPort) {
    u_short port = 0;
    listen_on_loopback(port);
    // Windows names our own process; Wine names no owner of a listening
    // socket, and then the lookup must say it cannot tell, never "another
    // user".
    try {
        EXPECT_TRUE(platform::listener_is_same_user(port));
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find("no dice"), std::string::npos) << e.what();
    }
    ::closesocket(sockets_.back());
    sockets_.pop_back();
    try {
        platform::listener_is_same_user(port);
        ADD_FAILURE() << "nobody listens any more";
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find("nadie escucha"), std::string::npos) << e.what();
    }
}

TEST_F(Loopback, UnconnectedSocketCannotBeAnswered) {
    EXPECT_THROW(platform::peer_is_same_user(static_cast<std::intptr_t>(make())),
                 platform::SystemError);
}

}  // namespace
