// The standard output writer against a reader that does not read: the
// reporting threads never wait, the lines that do not fit are counted, and
// once the reader reads again the kept lines come in order, then the count.
#include "app/service/diagnostic_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/diagnostics.h"
#include "support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Fills the pipe until a write would wait; returns how many bytes it holds.
std::size_t fill(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    std::size_t held = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) held += static_cast<std::size_t>(n);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return held;
}

TEST(DiagnosticWriter, FullOutputDropsAndCountsWithoutWaiting) {
    const std::string result = orvane::test::in_child([]() -> std::string {
        int fds[2];
        if (::pipe(fds) != 0) return "pipe failed";
        const std::size_t held = fill(fds[1]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        orvane::app::start_diagnostic_writer();
        // The writer's own sink, without the limiter in front: this is about
        // the queue.
        const orvane::DiagnosticSink writer = orvane::set_diagnostic_sink({});
        orvane::set_diagnostic_sink(writer);
        const auto start = Clock::now();
        for (int i = 0; i < 1000; ++i) writer("Error al leer M3U: " + std::to_string(i));
        if (Clock::now() - start > 2s) return "the reporting thread waited";

        // Now the reader reads: first what was there, then the lines.
        std::string got;
        std::size_t skipped = 0;
        char buf[4096];
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end && got.find("aceptaba\n") == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            std::size_t from = 0;
            if (skipped < held) {
                from = std::min(held - skipped, static_cast<std::size_t>(n));
                skipped += from;
            }
            got.append(buf + from, static_cast<std::size_t>(n) - from);
        }
        return got;
    });
    std::istringstream in(result);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u) << result;
    // What the queue held is written first, in order; the writer may have
    // made room for a few later lines before the reporting thread was done.
    const std::string prefix = "Error al leer M3U: ";
    long last = -1;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].starts_with(prefix)) << result;
        const long n = std::stol(lines[i].substr(prefix.size()));
        ASSERT_GT(n, last) << result;
        if (i < 64) {
            ASSERT_EQ(n, static_cast<long>(i)) << result;
        }
        last = n;
    }
    std::smatch m;
    const std::regex summary(
        "Se omitieron (\\d+) líneas de diagnóstico: la salida estándar no las aceptaba");
    ASSERT_TRUE(std::regex_match(lines.back(), m, summary)) << lines.back();
    EXPECT_EQ(lines.size() - 1 + std::stoul(m[1]), 1000u);
    EXPECT_LT(lines.size(), 1000u / 2);
}

}  // namespace
