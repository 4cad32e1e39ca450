// Saving a whole file: the atomic replace where the folder allows it, the
// rewrite in place where only the file may be written, and the new file
// beside it that never goes through a planted link. Permission cases run in
// a child that has become the user "nobody".
#include "app/service/file_save.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/platform.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using orvane::app::save_file;
using orvane::test::become_nobody;
using orvane::test::in_child;
using orvane::test::read_file;
using orvane::test::skipped;
using orvane::test::write_file;

constexpr fs::perms rw_all = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string save_result(const fs::path& file, const std::string& bytes) {
    try {
        save_file(file.string(), bytes);
        return "saved";
    } catch (const orvane::platform::SystemError& e) {
        return std::string("error: ") + e.what();
    }
}

class FileSaveTest : public testing::Test {
protected:
    orvane::test::TempDir dir;
};

struct WritableFileCase {
    const char* what;
    fs::perms folder;  // the folder belongs to root; the child is "nobody"
    std::string file;
};

class FileSaveInPlace : public FileSaveTest, public testing::WithParamInterface<WritableFileCase> {};

// The folder refuses the new file (no write access) or its rename over
// root's file (a sticky folder): the file, which "nobody" may write, is
// rewritten in place and stays the same file with its mode.
TEST_P(FileSaveInPlace, WritableFileInAFolderThatRefusesTheReplaceIsRewritten) {
    const fs::path folder = dir / "data";
    fs::create_directory(folder);
    const fs::path file = folder / GetParam().file;
    write_file(file, "old content that is longer than the new one");
    fs::permissions(file, rw_all);
    fs::permissions(folder, GetParam().folder);
    const ino_t before = inode_of(file);

    const std::string result = in_child([&]() -> std::string {
        if (auto why = become_nobody(); !why.empty()) return why;
        return save_result(file, "nuevo");
    });
    if (skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "saved");
    EXPECT_EQ(read_file(file), "nuevo");
    EXPECT_EQ(inode_of(file), before);
    EXPECT_EQ(fs::status(file).permissions(), rw_all);
    EXPECT_EQ(names_in(folder), std::set<std::string>{GetParam().file}) << "no new file left";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FileSaveInPlace,
    testing::Values(
        WritableFileCase{"read_only_folder_radios", fs::perms(0755), "radios.json"},
        WritableFileCase{"read_only_folder_notice", fs::perms(0555), "last_notice.txt"},
        WritableFileCase{"sticky_folder", fs::perms(01777), "radios.json"}),
    [](const testing::TestParamInfo<WritableFileCase>& p) { return std::string(p.param.what); });

TEST_F(FileSaveTest, FullDiskDuringARewriteInPlaceLeavesTheOldContent) {
    const fs::path file = dir / "radios.json";
    write_file(file, "[]");
    fs::permissions(file, rw_all);
    const std::string result = in_child([&]() -> std::string {
        if (auto why = become_nobody(); !why.empty()) return why;
        // A file size limit stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "skip: setrlimit";
        return save_result(file, std::string(500, 'x'));
    });
    if (skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "error: " + file.string() + ": el archivo es demasiado grande");
    EXPECT_EQ(read_file(file), "[]");
}

TEST_F(FileSaveTest, NeitherFolderNorFileWritableIsAnErrorThatChangesNothing) {
    const fs::path folder = dir / "data";
    fs::create_directory(folder);
    const fs::path file = folder / "radios.json";
    write_file(file, "[]");
    const std::string result = in_child([&]() -> std::string {
        if (auto why = become_nobody(); !why.empty()) return why;
        return save_result(file, "nuevo") + " | " + save_result(folder / "missing.txt", "nuevo");
    });
    if (skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "error: " + file.string() + ": permiso denegado | error: " +
                          (folder / "missing.txt").string() + ": permiso denegado");
    EXPECT_EQ(read_file(file), "[]");
    EXPECT_EQ(names_in(folder), std::set<std::string>{"radios.json"});
}

// Something at the name an earlier version used for its new file, or left
// there: a link to another file (its target must not change), a link to
// nowhere (nothing may be created there), a plain leftover, a folder with a
// file in it. Each save takes a name of its own, so none of them is
// followed, removed or in the way: the save still replaces the file whole
// (a new file, not a rewrite in place), a plain file again with its old
// mode, never the link.
TEST_F(FileSaveTest, NothingAtAnyNewFileNameIsFollowedRemovedOrInTheWay) {
    const fs::path victim = dir / "victim";
    const fs::path nowhere = dir / "nowhere";
    write_file(victim, "secret");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"link_to_file", [&](const fs::path& p) { fs::create_symlink(victim, p); }},
        {"dangling_link", [&](const fs::path& p) { fs::create_symlink(nowhere, p); }},
        {"leftover", [&](const fs::path& p) { write_file(p, "half"); }},
        {"folder_with_a_file",
         [&](const fs::path& p) {
             fs::create_directory(p);
             write_file(p / "x", "x");
         }},
    };
    for (const auto& c : cases) {
        for (const char* name : {"radios.json", "last_notice.txt"}) {
            SCOPED_TRACE(std::string(c.what) + " " + name);
            const fs::path file = dir / name;
            const fs::path planted = dir / (std::string(name) + ".new");
            write_file(file, "old");
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            c.plant(planted);
            const ino_t before = inode_of(file);

            EXPECT_EQ(save_result(file, "new"), "saved");
            EXPECT_EQ(read_file(file), "new");
            EXPECT_NE(inode_of(file), before) << "rewritten in place";
            EXPECT_FALSE(fs::is_symlink(file));
            EXPECT_EQ(fs::status(file).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << "another's file was removed";
            EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{name, planted.filename().string(), "victim"}));
            EXPECT_EQ(read_file(victim), "secret");
            EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
            fs::remove(file);
            fs::remove_all(planted);
        }
    }
}

}  // namespace
