// The test program's main. Started by a test as a child process
// (`SelfAsChild`), it plays the role named by its first argument instead of
// running the tests; otherwise it runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "win_test_util.h"

namespace platform = orvane::platform;

namespace {

// Writes the arguments the platform layer reads from the wide command line,
// one per line, to the file named by ORVANE_ARGS_OUT.
int report_arguments() {
    const auto out = platform::get_env("ORVANE_ARGS_OUT");
    if (!out) return 2;
    std::string text;
    for (const auto& arg : platform::command_line_args(0, nullptr)) text += arg + "\n";
    orvane::test::write_file(*out, text);
    return 0;
}

// Connects to the loopback port named by ORVANE_PEER_PORT, sends one byte, as
// a sender does at once, and stays connected until the other side closes.
int connect_and_wait() {
    const auto port = platform::get_env("ORVANE_PEER_PORT");
    if (!port) return 2;
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 3;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(std::stoi(*port)));
    int status = 4;
    if (s != INVALID_SOCKET &&
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ::send(s, "x", 1, 0);
        char byte;
        ::recv(s, &byte, 1, 0);
        status = 0;
    }
    if (s != INVALID_SOCKET) ::closesocket(s);
    ::WSACleanup();
    return status;
}

// Opens the test build's stand-in engine (libvlc.dll, which loads
// libvlccore.dll) and closes it again, first as any library, then as one that
// stays for the process. 0 when the first leaves with its dependency and the
// second stays with it.
int open_and_close_engine() {
    const std::string engine = orvane::test::exe_dir() + "\\fake-engine\\libvlc.dll";
    const auto loaded = [](const wchar_t* name) { return ::GetModuleHandleW(name) != nullptr; };
    { platform::SharedLibrary library(engine); }
    if (loaded(L"libvlc.dll") || loaded(L"libvlccore.dll")) return 5;
    { platform::SharedLibrary library(engine, platform::SharedLibrary::Residency::for_the_process); }
    if (!loaded(L"libvlc.dll") || !loaded(L"libvlccore.dll")) return 6;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view CHILD = "--child=";
    if (argc >= 2 && std::string_view(argv[1]).substr(0, CHILD.size()) == CHILD) {
        const std::string_view role = std::string_view(argv[1]).substr(CHILD.size());
        if (role == "report-arguments") return report_arguments();
        if (role == "connect") return connect_and_wait();
        if (role == "open-and-close-engine") return open_and_close_engine();
        return 2;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
