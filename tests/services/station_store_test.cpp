/*
 * Drives a station store against real files in a temporary folder and checks what a load reports,
 * what a save leaves on disk and which names then lie in the folder. A store loads first and saves
 * after: an unreadable file found by the load is moved aside by the save, and changes saved by
 * another store in between are merged. A fixed clock makes the names of files moved aside
 * predictable. Cases that need lost permissions, resource limits or a sudden death run in child
 * processes, so the test process keeps its own rights and limits. Several of these children return
 * a text, which the parent compares or takes as a reason to skip.
 */
#include "radio/service/station_store.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <random>
#include <thread>
#include <set>
#include <string>

#include "app/service/file_save.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace orvane::radio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using orvane::test::in_child;
using orvane::test::read_file;
using orvane::test::write_file;

class Folder : public orvane::test::TempDir {
public:
    fs::path file() const { return path() / "radios.json"; }

    // Names of files, links and folders directly in the folder, without descending. A set makes
    // comparisons independent of the order in which the directory is read, and comparing the whole
    // set also catches a leftover file nobody thought to look for.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path())) out.insert(e.path().filename().string());
        return out;
    }
};

// 2026-12-20 18:45:00 in the test's time zone, which is UTC.
system_clock::time_point fixed_now() {
    // sys_days gives midnight UTC of that day, to which the hours and minutes are added. The tests
    // rely on this exact instant: a file moved aside gets the suffix 20261220-184500.
    return sys_days{year{2026} / December / 20} + hours{18} + minutes{45};
}

class StationStoreTest : public testing::Test {
protected:
    // Runs once before the tests of the suite, so local time is UTC before a store formats a date.
    // tzset makes the C library take up the changed variable.
    static void SetUpTestSuite() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Every call builds a new store on the same folder, with nothing remembered from earlier ones.
    // Tests use this to reopen the file as a restarted program would, or to play a second window.
    StationStore store() const { return StationStore(folder.str(), LineEnd::lf, fixed_now); }

    Folder folder;
};

// Wraps plain stations as records the way newly added ones are, keeping their order, so tests can
// write lists as literals.
std::vector<StationRecord> fresh(const std::vector<Station>& stations) {
    std::vector<StationRecord> out;
    for (const auto& s : stations) out.push_back(StationRecord::fresh(s));
    return out;
}

// Follows one store from no file at all through a first save to an emptied list. The expected
// texts are compared byte for byte, so indentation, line ends and the missing final line break are
// part of what is fixed here.
TEST_F(StationStoreTest, MissingFileGivesEmptyListAndSavesWriteTheWholeFile) {
    auto s = store();
    const auto loaded = s.load();
    EXPECT_EQ(loaded.state, StationFileState::missing);
    EXPECT_TRUE(loaded.records.empty());
    EXPECT_TRUE(folder.names().empty()) << "loading writes nothing";

    s.save(fresh({{"Radio \xC3\x9Anica", "http://127.0.0.1/a"}}));
    EXPECT_EQ(read_file(folder.file()),
              "[\n    {\n        \"name\": \"Radio \\u00danica\",\n"
              "        \"url\": \"http://127.0.0.1/a\"\n    }\n]");
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"}) << "no new file left beside it";

    // A new store is needed here: it can only know the station from the disk, so this proves that
    // the escape is turned back into the same UTF-8 bytes.
    const auto again = store().load();
    EXPECT_EQ(again.state, StationFileState::read);
    ASSERT_EQ(again.records.size(), 1u);
    EXPECT_EQ(again.records[0].station, (Station{"Radio \xC3\x9Anica", "http://127.0.0.1/a"}));

    // Emptying the list writes an empty array and keeps the file, so a later load finds a file
    // that reads rather than a missing one.
    s.save({});
    EXPECT_EQ(read_file(folder.file()), "[]");
}

// Guards against a save that simply renames a new file over the name given. That would replace the
// link by a regular file and leave the real one with its old content.
TEST_F(StationStoreTest, KeepsTheFileModeAndWritesThroughALink) {
    const fs::path real = folder.path() / "elsewhere.json";
    write_file(real, "[]");
    // Only the owner may read and write (0600). A file made anew with the usual defaults would be
    // readable by others, so the check at the end would notice a lost mode.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, folder.file());

    auto s = store();
    ASSERT_EQ(s.load().state, StationFileState::read);
    s.save(fresh({{"a", "b"}}));

    EXPECT_TRUE(fs::is_symlink(folder.file()));
    EXPECT_EQ(read_file(real), "[\n    {\n        \"name\": \"a\",\n        \"url\": \"b\"\n    }\n]");
    // The status is taken of the real file, not of the link, and masked to the nine permission
    // bits, leaving out special bits such as the sticky one.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// One row of the table below: the bytes put in the file, the state a load must report and the
// stations it must still show. The defaults describe a file from which nothing can be shown, so
// rows need to name a state only when they differ or set a later field.
struct UnreadableCase {
    const char* what;
    std::string text;
    StationFileState state = StationFileState::unreadable;
    std::vector<Station> shown = {};
    // That many spaces instead of `text`: made when the case runs, not in
    // every process that only lists the cases.
    std::size_t spaces = 0;
    // A count of spaces other than zero wins over `text`. The row larger_than_any_list uses it to
    // get one byte more than max_station_file_bytes.
    std::string bytes() const { return spaces ? std::string(spaces, ' ') : text; }
};

// Joins the fixture with its folder and clock to the table's parameter, so the body below runs
// once for each row on a folder of its own.
class StationStoreUnreadable : public StationStoreTest,
                               public testing::WithParamInterface<UnreadableCase> {};

// Holds for files with nothing usable and for one that is only partly usable: the original bytes
// must survive under another name before the store writes its own list.
TEST_P(StationStoreUnreadable, OpensEmptyAndIsMovedAsideUnchangedBeforeTheFirstSave) {
    const std::string bytes = GetParam().bytes();
    write_file(folder.file(), bytes);
    auto s = store();
    const auto loaded = s.load();
    EXPECT_EQ(loaded.state, GetParam().state);
    // Records are reduced to their stations for the comparison, since the table lists plain
    // stations.
    std::vector<Station> shown;
    for (const auto& r : loaded.records) shown.push_back(r.station);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(read_file(folder.file()), bytes) << "loading changes nothing";

    s.save(fresh({{"a", "b"}}));
    // The second save must find the file already dealt with. Had it moved the file aside again, a
    // third name would show up in the folder and the copy's bytes would no longer be the only ones
    // kept.
    s.save(fresh({{"a", "b"}, {"c", "d"}}));

    const std::string aside = "radios.json.copia-20261220-184500";
    EXPECT_EQ(folder.names(), (std::set<std::string>{"radios.json", aside}));
    EXPECT_EQ(read_file(folder.path() / aside), bytes);
    // ASSERT stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(s.set_aside_path().has_value());
    EXPECT_EQ(*s.set_aside_path(), (folder.path() / aside).string());
    // Two stations, read by a new store, show that the second save reached the file even though
    // the first load had failed to read it.
    EXPECT_EQ(store().load().records.size(), 2u);
}

// The `what` texts become the ends of the test names, so they must be unique and made of letters,
// digits and underscores only. The last row differs in kind: two of its three records are
// complete, so they are shown and the state is incomplete, yet the file is still moved aside
// because a save would drop the third.
INSTANTIATE_TEST_SUITE_P(
    Table, StationStoreUnreadable,
    testing::Values(UnreadableCase{"empty", ""},
                    UnreadableCase{"malformed", "[{\"name\": \"a\", \"url\": \"b\"}"},
                    UnreadableCase{"byte_order_mark", "\xEF\xBB\xBF[]"},
                    UnreadableCase{"not_utf8", "[{\"name\": \"Canci\xF3n\", \"url\": \"b\"}]"},
                    UnreadableCase{"not_an_array", "{\"name\": \"a\", \"url\": \"b\"}"},
                    UnreadableCase{"larger_than_any_list", "", StationFileState::unreadable, {},
                                   max_station_file_bytes + 1},
                    UnreadableCase{"one_record_without_url",
                                   "[{\"name\":\"Uno\",\"url\":\"http://1\"},{\"name\":\"Dos\",\"url\":\"http://2\"},"
                                   "{\"name\":\"SinURL\"}]",
                                   StationFileState::incomplete,
                                   {{"Uno", "http://1"}, {"Dos", "http://2"}}}),
    [](const testing::TestParamInfo<UnreadableCase>& p) { return std::string(p.param.what); });

// Reading them would hang or never end; they open as unreadable at once.
TEST_F(StationStoreTest, NoRegularFileInItsPlaceIsUnreadableWithoutReadingIt) {
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
    // A load that opened it in the plain way would hang the test.
    ASSERT_EQ(::mkfifo(folder.file().c_str(), 0600), 0);
    EXPECT_EQ(store().load().state, StationFileState::unreadable);
    fs::remove(folder.file());
    // A link to a device that yields zero bytes without end: reading up to the end of the file
    // would never finish, so the type has to be judged through the link.
    fs::create_symlink("/dev/zero", folder.file());
    EXPECT_EQ(store().load().state, StationFileState::unreadable);
}

// The clock is fixed, so the wanted name is taken from the start. With the plain name and "-2"
// both present, the file must go to "-3", and neither earlier copy may be overwritten.
TEST_F(StationStoreTest, SetAsideNameKeepsEarlierOnes) {
    const std::string base = "radios.json.copia-20261220-184500";
    write_file(folder.path() / base, "first");
    write_file(folder.path() / (base + "-2"), "second");
    write_file(folder.file(), "third");

    auto s = store();
    s.load();
    s.save({});

    EXPECT_EQ(read_file(folder.path() / base), "first");
    EXPECT_EQ(read_file(folder.path() / (base + "-2")), "second");
    EXPECT_EQ(read_file(folder.path() / (base + "-3")), "third");
    EXPECT_EQ(read_file(folder.file()), "[]");
}

// A rename moves a folder with its content, so the file inside must turn up under the new name.
// Only then is radios.json free for the regular file the save makes.
TEST_F(StationStoreTest, FolderInPlaceOfTheFileIsMovedAsideWhole) {
    fs::create_directory(folder.file());
    write_file(folder.file() / "inside", "kept");
    auto s = store();
    EXPECT_EQ(s.load().state, StationFileState::unreadable);
    s.save({});
    EXPECT_EQ(read_file(folder.path() / "radios.json.copia-20261220-184500" / "inside"), "kept");
    EXPECT_EQ(read_file(folder.file()), "[]");
}

// "saved", or "error: " and what the failed save threw.
std::string save_result(StationStore& s, const std::vector<StationRecord>& records) {
    // Only std::runtime_error and what derives from it, file system errors included, become text.
    // Another exception passes through to the caller, so a failure of an unexpected kind is not
    // mistaken for an expected one.
    try {
        s.save(records);
        return "saved";
    } catch (const std::runtime_error& e) {
        return std::string("error: ") + e.what();
    }
}

// Leaves the calling (child) process without write access to `folder`:
// as root, by becoming "nobody"; otherwise by taking the folder's write bit.
// Returns an empty text on success, else why it cannot be had.
std::string drop_write_access(const fs::path& folder) {
    // Permission bits do not hold root back, so taking them away would prove nothing there; root
    // has to become another user instead.
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return {};
    }
    const passwd* pw = ::getpwnam("nobody");
    if (!pw) return "no user \"nobody\"";
    // The group goes first: once the user is no longer root, the process has lost the right to
    // change its group.
    if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) return "setuid to nobody refused";
    return {};
}

// A save makes a new file beside the old one, and without write access to the folder it cannot.
// The error must name the station file, and the old list must stay whole.
TEST_F(StationStoreTest, SaveIntoFolderWithoutWriteAccessFailsAndLeavesEverythingAsItWas) {
    const std::string good = "[\n    {\n        \"name\": \"a\",\n        \"url\": \"b\"\n    }\n]";
    write_file(folder.file(), good);
    const std::string result = in_child([&]() -> std::string {
        if (auto why = drop_write_access(folder.path()); !why.empty()) return "skip: " + why;
        auto s = store();
        // Checks that the file can still be read after the rights are dropped, so a later error
        // comes from writing and not from a list that never loaded.
        if (s.load().records.size() != 1) return "not read";
        return save_result(s, {});
    });
    // rfind with position 0 only looks at the start, so this asks whether the text begins with
    // "skip: "; substr(6) then cuts off those six characters.
    if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot drop write access: " << result.substr(6);
    EXPECT_EQ(result, "error: " + folder.file().string() + ": permiso denegado");
    EXPECT_EQ(read_file(folder.file()), good);
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

TEST_F(StationStoreTest, FileWithoutWriteAccessInAWritableFolderIsNotReplaced) {
    const std::string good = "[\n    {\n        \"name\": \"a\",\n        \"url\": \"b\"\n    }\n]";
    write_file(folder.file(), good);
    // With the folder open to all, a new file could be made and renamed over the old one without
    // any right to the file itself. The refusal must therefore come from the file's own
    // permissions, which a rename would not respect.
    fs::permissions(folder.path(), fs::perms::all, fs::perm_options::add);
    const std::string result = in_child([&]() -> std::string {
        // As root the file stays root's own; otherwise it becomes read-only.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            if (!pw) return "skip: no user \"nobody\"";
            if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) return "skip: setuid to nobody refused";
        } else {
            fs::permissions(folder.file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        auto s = store();
        if (s.load().records.size() != 1) return "not read";
        return save_result(s, {});
    });
    if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot take write access to the file: " << result.substr(6);
    EXPECT_EQ(result, "error: " + folder.file().string() + ": permiso denegado");
    EXPECT_EQ(read_file(folder.file()), good);
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

// Ties the two steps of a save together: if the unreadable file cannot be moved away, nothing may
// be written over it, or its bytes would be lost.
TEST_F(StationStoreTest, UnreadableFileStaysWhereItIsWhenItCannotBeMovedAside) {
    write_file(folder.file(), "not json");
    const std::string result = in_child([&]() -> std::string {
        if (auto why = drop_write_access(folder.path()); !why.empty()) return "skip: " + why;
        auto s = store();
        s.load();
        return save_result(s, {});
    });
    if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot drop write access: " << result.substr(6);
    // Only the start is compared, as what matters here is that the save fails, not its wording;
    // the full text is printed if it did not.
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    EXPECT_EQ(read_file(folder.file()), "not json");
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

TEST_F(StationStoreTest, DiskFullMidSaveLeavesTheOldFile) {
    const std::string good = "[\n    {\n        \"name\": \"a\",\n        \"url\": \"b\"\n    }\n]";
    write_file(folder.file(), good);
    const std::string result = in_child([&]() -> std::string {
        // A file size limit stands in for a full disk: writes past it fail.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 100 bytes. The old file has 55 and fits; each new record takes about 81, so
        // the 50 of them, some 4,000 bytes, break off early in the writing. SIGXFSZ is ignored
        // above because its default action would end the child before the write could return an
        // error.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "skip: setrlimit";
        auto s = store();
        s.load();
        return save_result(s, fresh(std::vector<Station>(50, {"station", "http://127.0.0.1/stream"})));
    });
    if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << result;
    EXPECT_EQ(result, "error: " + folder.file().string() + ": el archivo es demasiado grande");
    EXPECT_EQ(read_file(folder.file()), good);
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

// Two windows of one user, each with the list as it read it: a save made
// after the other's merges the stations, whole records, instead of
// overwriting them. Each row: what the first window does, then the second.
TEST_F(StationStoreTest, ASaveAfterAnotherWindowsMergesItsChanges) {
    const Station s1{"uno", "http://127.0.0.1/1"}, s2{"dos", "http://127.0.0.1/2"},
        s3{"tres", "http://127.0.0.1/3"}, x{"x", "http://127.0.0.1/x"}, y{"y", "http://127.0.0.1/y"};
    using Edit = std::function<void(std::vector<StationRecord>&)>;
    const auto add = [](Station st) -> Edit { return [st](auto& r) { r.push_back(StationRecord::fresh(st)); }; };
    // The index counts in the list of the window that makes the edit, as it loaded it, not in the
    // file as it stands by then.
    const auto remove = [](std::size_t i) -> Edit { return [i](auto& r) { r.erase(r.begin() + i); }; };
    const auto change = [](std::size_t i, Station st) -> Edit {
        return [i, st](auto& r) { r[i] = StationRecord::fresh(st); };
    };
    // The `file` column is the merged list in order. In the row where one changes and the other
    // removes, the first window saves s1, s2, x. The second still holds s1, s2, s3 and drops s1,
    // so it passes s2, s3; the merge must keep its removal and the first window's change, giving
    // s2, x.
    const struct {
        const char* what;
        Edit first, second;
        std::vector<Station> file;
    } cases[] = {
        {"both add", add(x), add(y), {s1, s2, s3, x, y}},
        {"one removes, the other adds", remove(0), add(y), {s2, s3, y}},
        {"one changes, the other removes", change(2, x), remove(0), {s2, x}},
        {"both remove the same", remove(1), remove(1), {s1, s3}},
        {"both change different ones", change(0, x), change(2, y), {x, s2, y}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts again from the same three stations, written in the store's own format,
        // so no result of the row before carries over.
        write_file(folder.file(), write_station_file(fresh({s1, s2, s3}), LineEnd::lf));
        auto first = store();
        auto second = store();
        // Both windows load before either saves. This order is the point of the test: it makes the
        // second window's list out of date when it saves.
        auto mine = first.load().records;
        auto theirs = second.load().records;
        c.first(mine);
        first.save(mine);
        c.second(theirs);
        // A save returns the merged list, which may differ from the one passed in; the window has
        // to show the returned one.
        const auto shown = second.save(theirs);
        std::vector<Station> got;
        for (const auto& r : shown) got.push_back(r.station);
        EXPECT_EQ(got, c.file) << "what the second window then shows";
        // The file is parsed again and compared as whole records, so the returned list and the one
        // on disk may not differ in anything a record compares.
        const auto content = read_station_file(read_file(folder.file()));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->records, shown);
        EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
    }
}

// Two processes of one user adding stations one at a time, side by side: no
// save fails (none removes the other's new file) and no station is lost.
TEST_F(StationStoreTest, SaversSideBySideLoseNothing) {
    constexpr int each = 40;
    const auto saver = [&](const std::string& who) -> std::string {
        auto s = store();
        auto records = s.load().records;
        for (int i = 0; i < each; ++i) {
            records.push_back(StationRecord::fresh({who + std::to_string(i), "http://127.0.0.1/" + who}));
            try {
                // The returned list also holds what the other process has added. Carrying on with
                // the old list would leave those stations out of the next save, which is just what
                // a removal looks like.
                records = s.save(records);
            } catch (const std::exception& e) {
                return e.what();
            }
        }
        return "ok";
    };
    const auto results = orvane::test::in_children({[&] { return saver("a"); }, [&] { return saver("b"); }});
    EXPECT_EQ(results, (std::vector<std::string>{"ok", "ok"}));
    const auto loaded = store().load();
    EXPECT_EQ(loaded.state, StationFileState::read);
    std::set<std::string> names;
    for (const auto& r : loaded.records) names.insert(r.station.name);
    // Names are unique, a0 to a39 and b0 to b39, so 80 different names mean none is lost. The
    // count of records, also 80, then rules out duplicates, which the set alone would hide.
    EXPECT_EQ(names.size(), 2u * each);
    EXPECT_EQ(loaded.records.size(), 2u * each) << "stations duplicated or lost";
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

// Where the folder lets the file be rewritten only in place (a sticky
// folder of root's, the file root's but writable by all), a saver killed
// with SIGKILL at any moment leaves a list that reads whole: the old one or
// the new, from the file or, when the kill tore the file, from its flushed
// copy. The saver writes the store's bytes the way its save does, without
// the merge's reading of the whole file before each save.
TEST_F(StationStoreTest, RewriteInPlaceKilledAnywhereLeavesAWholeList) {
    // Only root can make a folder that belongs to somebody other than the process that saves.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
    fs::permissions(folder.path(), fs::perms(0755));
    const fs::path data = folder.path() / "data";
    fs::create_directory(data);
    std::vector<Station> a, b;
    // The two lists share no station and differ in length, so a mixture of both, or one cut short,
    // equals neither. Their size makes each write take long enough for a kill to land inside it.
    for (int i = 0; i < 60000; ++i) a.push_back({"a" + std::to_string(i), "http://127.0.0.1/a"});
    for (int i = 0; i < 45000; ++i) b.push_back({"bb" + std::to_string(i), "http://127.0.0.1/bb"});
    const std::string a_text = write_station_file(fresh(a), LineEnd::lf);
    const std::string b_text = write_station_file(fresh(b), LineEnd::lf);
    const StationStore store_there(data.string(), LineEnd::lf);
    write_file(store_there.file_path(), a_text);
    fs::permissions(store_there.file_path(), fs::perms(0666));
    // In a sticky folder a file can be renamed or removed only by its owner, the folder's owner or
    // root. The saver, as nobody, can make new files but not put one in place of radios.json; mode
    // 0666 lets it write into that file. The bits are set last, after root has made the file.
    fs::permissions(data, fs::perms(01777));
    // The fixed seed repeats the same series of delays in every run, though where each kill lands
    // still depends on the machine.
    std::mt19937 random(7);
    constexpr int rounds = 60;
    int torn = 0;
    for (int round = 0; round < rounds; ++round) {
        // The child uses this pipe to tell the parent that its first save is complete.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // _exit leaves without destructors or exit handlers, so the child cannot remove the
            // temporary folder that the parent still uses.
            if (!orvane::test::become_nobody().empty()) ::_exit(3);
            for (int n = 0;; ++n) {
                // Writes the shorter list first and then takes turns, so the file shrinks and
                // grows by turns and a kill can fall into either change.
                orvane::app::save_file(store_there.file_path(), n % 2 ? a_text : b_text,
                                       store_there.recovery_path());
                if (n == 0 && ::write(ready[1], "r", 1) != 1) ::_exit(4);
            }
        }
        ::close(ready[1]);
        char c = 0;
        // The parent has closed its own writing end, so a child that dies before its first save
        // gives end of file here, and read returns 0 instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the saver never saved";
        ::close(ready[0]);
        // From 0 up to just under 40 ms, so that over the rounds the kills are spread over
        // different stages of a save.
        std::this_thread::sleep_for(microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal is the only right end, since the child's loop has none. An exit code
        // of 3 or 4 would mean that the setup failed in the child.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << status;
        // The reader only loads. The file therefore stays as the kill left it, and the next
        // round's saver has to start from there.
        StationStore reader(data.string(), LineEnd::lf);
        const auto loaded = reader.load();
        std::vector<Station> shown;
        for (const auto& r : loaded.records) shown.push_back(r.station);
        // EXPECT_TRUE with a count is used because EXPECT_EQ would try to print tens of thousands
        // of stations on a failure.
        EXPECT_TRUE(shown == a || shown == b) << "round " << round << ": " << shown.size() << " stations";
        // Counted and printed but not checked, because how many kills fall inside a rewrite
        // depends on timing.
        if (loaded.state == StationFileState::recovered) ++torn;
    }
    std::cout << torn << " of " << rounds << " kills tore the file; each was read from its copy\n";
    // Besides the two, only new files of killed saves, under names of their own.
    for (const auto& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "radios.json" || name == "radios.json.copia" ||
                    name.rfind("radios.json.new-", 0) == 0)
            << name;
    }
}

// With no way to write the copy (a folder of root's without write access,
// no copy there yet), the file is not rewritten at all.
TEST_F(StationStoreTest, NoRewriteInPlaceWithoutItsCopy) {
    const std::string good = "[\n    {\n        \"name\": \"a\",\n        \"url\": \"b\"\n    }\n]";
    write_file(folder.file(), good);
    // Nobody may write into the file (0666) but may not add a name to root's folder (0755).
    // Rewriting in place would be possible, and only the missing copy stands against it.
    fs::permissions(folder.file(), fs::perms(0666));
    fs::permissions(folder.path(), fs::perms(0755));
    const std::string result = in_child([&]() -> std::string {
        if (auto why = orvane::test::become_nobody(); !why.empty()) return why;
        auto s = store();
        s.load();
        return save_result(s, {});
    });
    if (orvane::test::skipped(result)) GTEST_SKIP() << result;
    // The error names the copy, not the station file, which shows that the copy is tried before
    // the file is touched.
    EXPECT_EQ(result, "error: " + folder.file().string() + ".copia: permiso denegado");
    EXPECT_EQ(read_file(folder.file()), good);
    EXPECT_EQ(folder.names(), std::set<std::string>{"radios.json"});
}

// A hostile file of nested empty lists in a further member: refused with
// memory a small multiple of the file. The child may map little more than
// the file and six times its size; a parser that built the whole tree first
// runs out of memory there.
TEST(StationFileMemory, NestedListsAreRefusedWithinAFewTimesTheFileSize) {
    // 32 MiB. Each piece added below is 8 bytes long and holds three lists, so the text has over
    // 12 million of them, and a tree with a node for each would be many times larger than the
    // text.
    constexpr std::size_t size = std::size_t{32} << 20;
    std::string bytes = "[{\"name\": \"a\", \"url\": \"b\", \"x\": [";
    while (bytes.size() < size) bytes += "[[],[]],";
    // The last empty list follows the final comma, so the text is well-formed JSON and is not
    // refused for a mere syntax error.
    bytes += "[]]}]";
    const std::string result = in_child([&]() -> std::string {
        std::ifstream status("/proc/self/status");
        std::size_t vm_kb = 0;
        for (std::string line; std::getline(status, line);) {
            // The value follows the 7 characters of "VmSize:" and is given in kB; stoul skips the
            // blanks before the number and stops at the unit.
            if (line.rfind("VmSize:", 0) == 0) vm_kb = std::stoul(line.substr(7));
        }
        // What is mapped already counts against the limit, so it is added to the allowance. With a
        // VmSize of 100000 kB the cap would be 102,400,000 plus about 201 million bytes, some 304
        // million in all.
        const rlim_t cap = vm_kb * 1024 + 6 * bytes.size();
        const rlimit limit{cap, cap};
        if (vm_kb == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return "skip: no address space limit";
        try {
            const auto start = steady_clock::now();
            const bool refused = !read_station_file(bytes).has_value();
            std::cout << "refused after "
                      << duration_cast<milliseconds>(steady_clock::now() - start).count() << " ms\n";
            return refused ? "refused" : "read";
        } catch (const std::bad_alloc&) {
            // Kept apart from "read", so a failure tells whether the parser ran out of memory or
            // accepted the text.
            return "out of memory";
        }
    });
    if (orvane::test::skipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "refused");
}

}  // namespace
}  // namespace orvane::radio
