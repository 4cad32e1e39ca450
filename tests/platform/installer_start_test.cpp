// Checking a downloaded installer's signature and handing it to the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "win_test_util.h"

namespace platform = orvane::platform;
using orvane::test::TempDir;

namespace {

// A copy of the window-less test program that leaves "<path>.ran" when run.
std::string copy_marking_program(const std::string& to) {
    std::filesystem::copy_file(orvane::to_path(orvane::test::exe_dir() + "\\orvane_mark_self.exe"),
                               orvane::to_path(to));
    return to;
}

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (orvane::test::file_exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(OpenWithDefaultApp, StartsAProgramWhosePathHasBlanksAndAccents) {
    TempDir dir;
    const std::string installer = copy_marking_program(dir / "instalación de prueba.exe");
    platform::open_with_default_app(installer);
    EXPECT_TRUE(wait_for_file(installer + ".ran"));
}

TEST(OpenWithDefaultApp, MissingFileIsAnError) {
    TempDir dir;
    EXPECT_THROW(platform::open_with_default_app(dir / "talvik_setup.exe"), platform::SystemError);
}

TEST(VerifyCodeSignature, UnsignedProgramIsRefusedWithTheReason) {
    TempDir dir;
    const std::string installer = copy_marking_program(dir / "setup_2.3.exe");
    try {
        platform::verify_code_signature(installer, "CN=Orvane Media");
        FAIL() << "an unsigned program passed the check";
    } catch (const platform::SystemError& e) {
        EXPECT_GT(std::string(e.what()).size(), std::string("la firma digital no es válida: ").size())
            << e.what();
    }
    // Nothing of the check is left holding the file.
    EXPECT_TRUE(std::filesystem::remove(orvane::to_path(installer)));
}

TEST(VerifyCodeSignature, MissingFileOrNoPublisherIsRefused) {
    TempDir dir;
    EXPECT_THROW(platform::verify_code_signature(dir / "setup_2.3.exe", "CN=Orvane Media"),
                 platform::SystemError);
    const std::string installer = copy_marking_program(dir / "setup_2.3.exe");
    EXPECT_THROW(platform::verify_code_signature(installer, ""), platform::SystemError);
}

}  // namespace
