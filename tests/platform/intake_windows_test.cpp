// Folder scans and M3U lists on real Windows folders.
#include <gtest/gtest.h>

#include "player/intake.h"
#include "win_test_util.h"

using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

// Checks on real folders which files a scan returns and in what order, and how the entries of an
// M3U list become paths. Both tests compare the whole result in sequence, so an extra, missing or
// misplaced entry fails them.
TEST(WindowsFolderScan, BackslashSortsAsTheCharacterItIs) {
    // The backslash (U+005C) comes after digits and capitals: Sub1.mp3 and
    // SubA.mp3 sort before the files inside Sub, and capitals before all
    // lower-case names.
    TempDir m;
    std::filesystem::create_directories(orvane::to_path(m / "Sub"));
    std::filesystem::create_directories(orvane::to_path(m / "sub2"));
    for (const char* f : {"b.mp3", "A.mp3", "notes.txt", "Sub\\c.mp3", "sub2\\d.MP3", "SubA.mp3",
                          "Sub1.mp3", "Sub\\lista.m3u"}) {
        write_file(m / f, "");
    }
    // notes.txt and the list inside Sub are left out, while d.MP3 shows that the extension matches
    // in either case.
    EXPECT_EQ(orvane::scan_media_folder(m.path()),
              (std::vector<std::string>{m / "A.mp3", m / "Sub1.mp3", m / "SubA.mp3", m / "Sub\\c.mp3",
                                        m / "b.mp3", m / "sub2\\d.MP3"}));
}

TEST(WindowsM3u, ListInAnAccentedFolderJoinsWithBackslash) {
    TempDir dir;
    std::filesystem::create_directories(orvane::to_path(dir / "Música"));
    write_file(dir / "Música\\lista.m3u",
               "#EXTM3U\r\ncanción.mp3\r\nsub/x.ogg\r\nC:\\abs.mp3\r\nC:/otra.mp3\r\n\\\\srv\\y.mp3\r\n"
               "D:relativa.mp3\r\nhttp://radio.example/live\r\n");
    std::vector<std::string> got;
    orvane::read_m3u(dir / "Música\\lista.m3u", [&](std::string s) { got.push_back(std::move(s)); });
    // Only relative entries get the list's folder in front, and their forward slashes stay as
    // written. "D:relativa.mp3" has no separator after the colon, so it is joined like a plain
    // name.
    EXPECT_EQ(got, (std::vector<std::string>{dir / "Música\\canción.mp3", dir / "Música\\sub/x.ogg",
                                             "C:\\abs.mp3", "C:/otra.mp3", "\\\\srv\\y.mp3",
                                             dir / "Música\\D:relativa.mp3",
                                             "http://radio.example/live"}));
}

}  // namespace
