// Replacing and flushing files.
#include <gtest/gtest.h>

#include "win_test_util.h"

namespace platform = orvane::platform;
using orvane::test::read_file;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

// Runs the platform layer's file operations on real files: replacing one file with another,
// flushing, creating only what is absent and rewriting in place. Several tests read the files back
// after a refused call, because a failure must leave the earlier content whole. Replacing and
// flushing are expected to fail with SystemError, the other operations with FileError.
TEST(ReplaceFile, ReplacesAnExistingTargetOrCreatesIt) {
    TempDir dir;
    write_file(dir / "radios.json.nuevo", "[\r\n]");
    write_file(dir / "radios.json", "old");
    platform::replace_file(dir / "radios.json.nuevo", dir / "radios.json");
    EXPECT_EQ(read_file(dir / "radios.json"), "[\r\n]");
    // The source must be gone afterwards: it is moved over the target, not copied.
    EXPECT_FALSE(orvane::test::file_exists(dir / "radios.json.nuevo"));

    write_file(dir / "a.tmp", "nuevo");
    platform::replace_file(dir / "a.tmp", dir / "ñandú.json");
    EXPECT_EQ(read_file(dir / "ñandú.json"), "nuevo");
}

TEST(ReplaceFile, TargetHeldOpenWithoutDeleteSharingIsLeftAlone) {
    // Another program (an editor, a scanner) holds the file and does not let
    // it be replaced: the failure is reported and both files stay as they were.
    TempDir dir;
    write_file(dir / "radios.json", "old");
    write_file(dir / "radios.json.nuevo", "new");
    // The missing FILE_SHARE_DELETE is what blocks the replacement; sharing for reading and
    // writing does not permit a rename over the file.
    HANDLE held = ::CreateFileW(platform::widen(dir / "radios.json").c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(platform::replace_file(dir / "radios.json.nuevo", dir / "radios.json"),
                 platform::SystemError);
    ::CloseHandle(held);
    EXPECT_EQ(read_file(dir / "radios.json"), "old");
    EXPECT_EQ(read_file(dir / "radios.json.nuevo"), "new");
}

TEST(ReplaceFile, MissingSourceIsAnError) {
    TempDir dir;
    write_file(dir / "radios.json", "old");
    EXPECT_THROW(platform::replace_file(dir / "none", dir / "radios.json"), platform::SystemError);
    EXPECT_EQ(read_file(dir / "radios.json"), "old");
}

TEST(FlushFile, FlushesAnExistingFileAndReportsAMissingOne) {
    TempDir dir;
    write_file(dir / "última.txt", "x");
    EXPECT_NO_THROW(platform::flush_file_to_disk(dir / "última.txt"));
    EXPECT_THROW(platform::flush_file_to_disk(dir / "none.txt"), platform::SystemError);
}

TEST(WriteNewFile, CreatesTheFileButNeverOneThatIsThere) {
    TempDir dir;
    platform::write_new_file(dir / "radios.json.new", "[\r\n]", dir / "radios.json");
    EXPECT_EQ(read_file(dir / "radios.json.new"), "[\r\n]");
    try {
        platform::write_new_file(dir / "radios.json.new", "otro", {});
        // ADD_FAILURE lets the test go on, where FAIL would return before the content is checked
        // below.
        ADD_FAILURE() << "an existing file was written";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.failure, platform::FileFailure::exists);
    }
    EXPECT_EQ(read_file(dir / "radios.json.new"), "[\r\n]");
}

TEST(RewriteFileInPlace, ReplacesTheContentLongerOrShorter) {
    TempDir dir;
    write_file(dir / "last_notice.txt", "aviso");
    platform::rewrite_file_in_place(dir / "last_notice.txt", "un aviso mucho más largo");
    EXPECT_EQ(read_file(dir / "last_notice.txt"), "un aviso mucho más largo");
    // The new text has 5 bytes and the old one 25 in UTF-8, so without cutting the file 20 old
    // bytes would stay behind it.
    platform::rewrite_file_in_place(dir / "last_notice.txt", "corto");
    EXPECT_EQ(read_file(dir / "last_notice.txt"), "corto");
    EXPECT_NO_THROW(platform::check_file_writable(dir / "last_notice.txt"));
    // Rewriting needs a file that is already there; unlike write_new_file, it does not create one.
    EXPECT_THROW(platform::rewrite_file_in_place(dir / "none.txt", "x"), platform::FileError);
    EXPECT_THROW(platform::check_file_writable(dir / "none.txt"), platform::FileError);
}

}  // namespace
