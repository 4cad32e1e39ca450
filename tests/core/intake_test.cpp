// Folder scans on real folders and M3U lists.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "app/fs_text.h"
#include "player/intake.h"

namespace fs = std::filesystem;
using orvane::PathStyle;

namespace {

class TempTree : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("orvane-intake-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "locked", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // `rel` is UTF-8, which a plain string is not on Windows.
    void touch(const std::string& rel, const std::string& content = "") {
        const fs::path file = root_ / orvane::to_path(rel);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // `rel` (written with "/") under the root, joined as the scan joins.
    std::string at(const std::string& rel) const {
        std::string out = root_.string();
        for (char c : "/" + rel) out += c == '/' ? orvane::path_separator(orvane::native_path_style()) : c;
        return out;
    }
    fs::path root_;
};

TEST_F(TempTree, FolderScanSortsByCodePointAcrossSubfolders) {
    for (const char* f : {"b.mp3", "A.mp3", "notes.txt", "Sub/c.mp3", "sub2/d.MP3", "Sub/list.m3u",
                          "Sub/deep/e.FLAC", "x.mpeg", "y.mp3.bak"}) {
        touch(f);
    }
    EXPECT_EQ(orvane::scan_media_folder(root_.string()),
              (std::vector<std::string>{at("A.mp3"), at("Sub/c.mp3"), at("Sub/deep/e.FLAC"),
                                        at("b.mp3"), at("sub2/d.MP3"), at("x.mpeg")}));
}

// A folder's paths go on with its separator: "d 2/" (space) before
// "d.mp3", "d/" before "d_z.mp3", and a folder whose name begins another's.
TEST_F(TempTree, FolderScanOrdersAFolderByThePathsUnderIt) {
    for (const char* f : {"d/x.mp3", "d 2/y.mp3", "d.mp3", "d_z.mp3", "dd/w.mp3", "\xc3\xa9.mp3",
                          "z.mp3"}) {
        touch(f);
    }
    std::vector<std::string> by_bytes{at("d/x.mp3"), at("d 2/y.mp3"), at("d.mp3"), at("d_z.mp3"),
                                      at("dd/w.mp3"), at("\xc3\xa9.mp3"), at("z.mp3")};
    std::sort(by_bytes.begin(), by_bytes.end());
    EXPECT_EQ(orvane::scan_media_folder(root_.string()), by_bytes);
    EXPECT_EQ(by_bytes.front(), at("d 2/y.mp3"));
}

TEST_F(TempTree, FolderScanLinksAndUnlistableFolders) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege and permissions lock no folder on Windows";
#endif
    touch("real/song.wav");
    touch("outside.mkv");
    fs::create_directory_symlink(root_ / "real", root_ / "dirlink");
    fs::create_symlink(root_ / "outside.mkv", root_ / "real/filelink.mkv");
    fs::create_symlink(root_ / "missing.mp3", root_ / "real/broken.mp3");
    touch("locked/hidden.mp3");
    fs::permissions(root_ / "locked", fs::perms::none);
    const bool root_user = fs::exists(root_ / "locked/hidden.mp3");  // root reads anyway

    auto found = orvane::scan_media_folder(root_.string());
    std::vector<std::string> expected{at("outside.mkv"), at("real/filelink.mkv"), at("real/song.wav")};
    if (root_user) expected.insert(expected.begin(), at("locked/hidden.mp3"));
    EXPECT_EQ(found, expected);
}

TEST_F(TempTree, FolderScanOfAMissingFolderIsEmpty) {
    EXPECT_TRUE(orvane::scan_media_folder(at("nope")).empty());
}

TEST(M3u, LinesTrimmedSkippedAndJoined) {
    const std::string list =
        "#EXTM3U\r\n#EXTINF:123,Artista - Tema\r\n  song.mp3 \t\r\n\r\nhttp://radio.example/live\n"
        "sub/x.ogg\rHTTP://caps.example/a\nrtsp://cam.example/s\n/abs/y.mp3\n\xC2\xA0\xE3\x80\x80z.mp3\xE2\x80\x83";
    EXPECT_EQ(orvane::m3u_locations(list, "/L/list.m3u", PathStyle::Posix),
              (std::vector<std::string>{"/L/song.mp3", "http://radio.example/live", "/L/sub/x.ogg",
                                        "/L/HTTP://caps.example/a", "/L/rtsp://cam.example/s",
                                        "/abs/y.mp3", "/L/z.mp3"}));
}

TEST(M3u, WindowsAbsoluteForms) {
    const std::string list = "C:\\a.mp3\nC:/b.mp3\n\\\\srv\\c.mp3\n/d.mp3\nsub\\e.mp3\nf:g.mp3\n";
    EXPECT_EQ(orvane::m3u_locations(list, "D:\\L\\list.m3u", PathStyle::Windows),
              (std::vector<std::string>{"C:\\a.mp3", "C:/b.mp3", "\\\\srv\\c.mp3", "/d.mp3",
                                        "D:\\L\\sub\\e.mp3", "D:\\L\\f:g.mp3"}));
}

TEST(M3u, ByteOrderMarkAndInvalidBytesAreDropped) {
    const std::string list = "\xEF\xBB\xBFuno.mp3\nd\xFF" "os.mp3\n\xC3(tres.mp3\n";
    EXPECT_EQ(orvane::m3u_locations(list, "/L/x.m3u", PathStyle::Posix),
              (std::vector<std::string>{"/L/uno.mp3", "/L/dos.mp3", "/L/(tres.mp3"}));
}

TEST_F(TempTree, ReadM3uReportsAnUnreadableList) {
    std::vector<std::string> got;
    EXPECT_THROW(orvane::read_m3u(at("missing.m3u"), [&](std::string s) { got.push_back(s); }),
                 orvane::M3uError);
    EXPECT_TRUE(got.empty());
    // Opens (on POSIX) but fails on the first read.
    fs::create_directory(root_ / "folder.m3u");
    EXPECT_THROW(orvane::read_m3u(at("folder.m3u"), [&](std::string s) { got.push_back(s); }),
                 orvane::M3uError);
    EXPECT_TRUE(got.empty());
    touch("ok.m3u", "a.mp3\n");
    orvane::read_m3u(at("ok.m3u"), [&](std::string s) { got.push_back(s); });
    EXPECT_EQ(got, std::vector<std::string>{at("a.mp3")});
}

// One budget for a whole intake: what a scan or a list may add, and how much
// of a folder tree a scan may look at.
TEST_F(TempTree, IntakeBudgetBoundsScansAndListsTogether) {
    for (const char* f : {"a/1.mp3", "a/2.mp3", "a/3.mp3", "b/4.mp3", "b/5.mp3"}) touch(f);
    touch("l.m3u", "x.mp3\ny.mp3\nz.mp3\n");
    std::vector<std::string> rows;
    const auto add = [&](std::string s) { rows.push_back(std::move(s)); };

    orvane::IntakeBudget budget(orvane::IntakeLimits{4, 1000, 1 << 20});
    const auto found = orvane::scan_media_folder(root_.string(), orvane::native_path_style(), budget);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_TRUE(budget.rows_cut());
    EXPECT_EQ(budget.rows_left(), 0u);
    orvane::read_m3u(at("l.m3u"), add, orvane::native_path_style(), budget);
    EXPECT_TRUE(rows.empty());

    orvane::IntakeBudget rows_for_two(orvane::IntakeLimits{2, 1000, 1 << 20});
    orvane::read_m3u(at("l.m3u"), add, orvane::native_path_style(), rows_for_two);
    EXPECT_EQ(rows, (std::vector<std::string>{at("x.mp3"), at("y.mp3")}));
    EXPECT_TRUE(rows_for_two.rows_cut());

    // Three entries looked at: the walk stops inside the first folder.
    orvane::IntakeBudget short_walk(orvane::IntakeLimits{100, 3, 1 << 20});
    EXPECT_LE(orvane::scan_media_folder(root_.string(), orvane::native_path_style(), short_walk).size(), 2u);
    EXPECT_TRUE(short_walk.scan_cut());
    EXPECT_FALSE(short_walk.rows_cut());
    EXPECT_FALSE(orvane::scan_media_folder(root_.string(), orvane::native_path_style(), short_walk).size());
}

TEST_F(TempTree, ReadM3uRefusesWhatIsNoRegularFileOrTooLarge) {
    std::vector<std::string> got;
    const auto add = [&](std::string s) { got.push_back(std::move(s)); };
    touch("grande.m3u", std::string(2000, 'a') + ".mp3\n");
    orvane::IntakeBudget budget(orvane::IntakeLimits{100, 100, 1000});
    try {
        orvane::read_m3u(at("grande.m3u"), add, orvane::native_path_style(), budget);
        ADD_FAILURE() << "a list over the size limit was read";
    } catch (const orvane::M3uError& e) {
        EXPECT_NE(std::string(e.what()).find("tamaño máximo"), std::string::npos) << e.what();
    }
#ifndef _WIN32
    // A FIFO would hang the reading and a link to an endless device would
    // never end it; both are seen for what they are before any read.
    ASSERT_EQ(mkfifo(at("tubo.m3u").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root_ / "cero.m3u");
    for (const char* name : {"tubo.m3u", "cero.m3u"}) {
        try {
            orvane::read_m3u(at(name), add);
            ADD_FAILURE() << name << " was read";
        } catch (const orvane::M3uError& e) {
            EXPECT_STREQ(e.what(), "no es un archivo normal") << name;
        }
    }
#endif
    EXPECT_TRUE(got.empty());
}

TEST(Intake, ExtensionsAndKinds) {
    EXPECT_TRUE(orvane::has_media_extension("X.MPEG"));
    EXPECT_FALSE(orvane::has_media_extension("x.ogg"));
    EXPECT_TRUE(orvane::is_m3u_path("/a/L.M3U"));
    EXPECT_FALSE(orvane::is_m3u_path("/a/l.m3u8"));
    EXPECT_TRUE(orvane::is_stream_address("https://x/y"));
    EXPECT_TRUE(orvane::is_stream_address("rtsp://x"));
    EXPECT_FALSE(orvane::is_stream_address("/home/a://b"));
    EXPECT_FALSE(orvane::is_stream_address("C:\\a.mp3"));
    EXPECT_FALSE(orvane::is_stream_address(""));
}

// A command line loads without reading anything only when every path is a
// plain file or an address: a folder is walked, a list is read.
TEST(Intake, TakenInByNameAreFilesAndAddressesOnly) {
    const auto plain = [](const std::string& p) { return p.find("file") != std::string::npos; };
    const struct {
        std::vector<std::string> paths;
        bool by_name;
    } cases[] = {
        {{"/m/file.mp4", "/m/file2.mp3"}, true},
        {{"/m/file.mp4", "https://radio/x"}, true},
        {{"/m/file.mp4", "/m/folder"}, false},
        {{"/m/file-list.M3U", "/m/file.mp4"}, false},
        {{"/m/missing.mp4"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::takes_in_by_name(c.paths, plain), c.by_name) << c.paths.back();
    }
}

// A row that a list gives plays as an address exactly when its line was one
// of the three the list rule takes as is; other schemes and capitals are
// joined to the list's folder and play as paths, and so does a Windows
// drive path written with two slashes.
TEST(M3u, ARowIsAnAddressExactlyWhenItsLineWasOne) {
    const struct {
        PathStyle style;
        const char* line;
        const char* location;
        bool address;
    } cases[] = {
        {PathStyle::Posix, "http://a/x", "http://a/x", true},
        {PathStyle::Posix, "https://a/x", "https://a/x", true},
        {PathStyle::Posix, "ftp://a/x", "ftp://a/x", true},
        {PathStyle::Posix, "HTTP://a/x", "/L/HTTP://a/x", false},
        {PathStyle::Posix, "rtsp://a/x", "/L/rtsp://a/x", false},
        {PathStyle::Windows, "https://a/x", "https://a/x", true},
        {PathStyle::Windows, "mms://a/x", "D:\\L\\mms://a/x", false},
        {PathStyle::Windows, "C://Music/a.mp3", "C://Music/a.mp3", false},
    };
    for (const auto& c : cases) {
        const char* list = c.style == PathStyle::Posix ? "/L/l.m3u" : "D:\\L\\l.m3u";
        const auto rows = orvane::m3u_locations(c.line, list, c.style);
        ASSERT_EQ(rows, std::vector<std::string>{c.location}) << c.line;
        EXPECT_EQ(orvane::m3u_line_is_address(c.line), c.address) << c.line;
        EXPECT_EQ(orvane::is_stream_address(rows[0]), c.address) << c.line;
    }
    // Typed or stored addresses keep any scheme.
    EXPECT_TRUE(orvane::is_stream_address("rtsp://cam/s"));
    EXPECT_TRUE(orvane::is_stream_address("mms://radio/x"));
}

}  // namespace
