// The program ignores SIGPIPE for itself (a closed standard output must not
// end it); what it starts with the default application must get the
// signal's usual disposition back, or its own pipelines break oddly.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/test_files.h"

#ifndef _WIN32
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(DefaultApp, StartedProgramDoesNotInheritIgnoredSigpipe) {
    orvane::test::TempDir dir;
    // A stand-in opener that records which signals it was started ignoring.
    orvane::test::write_file(dir / "xdg-open",
                             "#!/bin/sh\ngrep SigIgn /proc/self/status > \"$1.tmp\"\n"
                             "mv \"$1.tmp\" \"$1.sigign\"\n");
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    orvane::test::ScopedEnv path("PATH", dir.str() + ":/usr/bin:/bin");
    const auto previous = std::signal(SIGPIPE, SIG_IGN);

    orvane::platform::open_with_default_app((dir / "instalador").string());
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(orvane::test::wait_until([&] { return fs::exists(dir / "instalador.sigign"); },
                                         10s));
    const std::string line = orvane::test::read_file(dir / "instalador.sigign");
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::strtoull(line.c_str() + 7, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

}  // namespace
#endif
