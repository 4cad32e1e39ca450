// What a drop onto the window adds: the files of a URI list and the web
// addresses of a list or of plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/dropped.h"

namespace {

using orvane::player::dropped_text;
using orvane::player::dropped_uri_list;
using List = std::vector<std::string>;

TEST(DroppedUriList, FilesAndAddressesInTheirOrder) {
    EXPECT_EQ(dropped_uri_list("# dragged from a file manager\r\n"
                               "file:///home/ana/M%C3%BAsica/a%20b.mp3\r\n"
                               "file://localhost/srv/carpeta\r\n"
                               "https://radio.example/stream?x=1\r\n"
                               "file:///tmp/lista.m3u"),
              (List{"/home/ana/Música/a b.mp3", "/srv/carpeta", "https://radio.example/stream?x=1",
                    "/tmp/lista.m3u"}));
}

TEST(DroppedUriList, LeavesOutWhatNamesNoFileOrWebAddress) {
    EXPECT_EQ(dropped_uri_list("file://otra-maquina/a.mp3\n"  // a file of another host
                               "ftp://example.org/a.mp3\n"
                               "mailto:ana@example.org\n"
                               "file:///a%00b.mp3\n"  // a NUL cannot be in a path
                               "http://\n"
                               "\n"),
              List{});
    // An escape that is not one stays as written.
    EXPECT_EQ(dropped_uri_list("file:///a%zz%4"), List{"/a%zz%4"});
    EXPECT_EQ(dropped_uri_list("FILE:///A.MP3\nHTTP://EXAMPLE.ORG/"),
              (List{"/A.MP3", "HTTP://EXAMPLE.ORG/"}));
}

TEST(DroppedText, OnlyWebAddressesTrimmed) {
    EXPECT_EQ(dropped_text("  http://127.0.0.1:8000/radio \n"), List{"http://127.0.0.1:8000/radio"});
    EXPECT_EQ(dropped_text("una canción\nhttps://a.example/b\n/home/ana/a.mp3"),
              List{"https://a.example/b"});
    EXPECT_EQ(dropped_text(""), List{});
}

}  // namespace
