// Folders and files of this user's own, made for the downloaded installer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/private_files.h"
#include "win_test_util.h"

namespace platform = orvane::platform;
using orvane::test::read_file;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

// Tries private folder names and the life of a held file against the real Windows file system.
// Each test puts its files in a TempDir declared first, so a HeldFile made later in the test is
// destroyed before the folder is removed. The file tests keep one order: write, commit, then read
// back or let another handle in.
TEST(MakePrivateDir, EachCallMakesAFreshFolderAndAMissingParentFails) {
    TempDir dir;
    const auto first = platform::make_private_dir(dir / "orvane-update-");
    const auto second = platform::make_private_dir(dir / "orvane-update-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // rfind with start 0 can match at index 0 alone, so this is a "starts with" test.
    EXPECT_EQ(first->rfind(dir / "orvane-update-", 0), 0u) << *first;
    EXPECT_TRUE(std::filesystem::is_directory(platform::widen(*first)));
    EXPECT_THROW(platform::make_private_dir(dir / "no-such\\x-"), platform::SystemError);
}

TEST(HeldFile, NeverOpensATakenNameAndReadsBackWhatWasWritten) {
    TempDir dir;
    write_file(dir / "setup.exe", "planted");
    try {
        // ADD_FAILURE records the failure without leaving the block, so the content check below
        // still runs.
        platform::HeldFile planted(dir / "setup.exe");
        ADD_FAILURE() << "a file that was there was opened";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.failure, platform::FileFailure::exists);
    }
    // The refused attempt must not have emptied or replaced the file.
    EXPECT_EQ(read_file(dir / "setup.exe"), "planted");

    const std::string path = dir / "instalación.exe";
    platform::HeldFile file(path);
    const std::string block(100 * 1024, 'x');  // longer than one read
    file.write(block);
    file.write("fin");
    file.commit();
    std::string back;
    // The content may come in several parts, so they are joined: 102400 bytes of the block plus 3
    // of "fin".
    file.read_all([&](std::string_view part) { back.append(part); });
    EXPECT_EQ(back, block + "fin");
    EXPECT_TRUE(file.still_at_path());
}

TEST(HeldFile, AfterCommitAnotherCanHoldItWithWritesDenied) {
    // What the signature check does before the installer is started.
    TempDir dir;
    platform::HeldFile file(dir / "setup.exe");
    file.write("MZ");
    const auto hold = [&] {
        // Sharing reads alone makes this open fail while another handle has write access, so its
        // result tells whether the file is still held for writing.
        return ::CreateFileW(platform::widen(dir / "setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE before = hold();
    EXPECT_EQ(before, INVALID_HANDLE_VALUE) << "held with writes denied while still open for writing";
    if (before != INVALID_HANDLE_VALUE) ::CloseHandle(before);
    file.commit();
    HANDLE after = hold();
    ASSERT_NE(after, INVALID_HANDLE_VALUE);
    // Commit ends writing for good, even through the object that made the file.
    EXPECT_THROW(file.write("more"), platform::FileError);
    ::CloseHandle(after);
}

}  // namespace
