// Absolute arguments, the data folder's place and display names, under both
// platforms' rules.
#include <gtest/gtest.h>

#include "app/args.h"
#include "app/paths.h"
#include "player/display_name.h"

using orvane::PathStyle;

namespace {

// The style is passed in rather than taken from the machine, so the Windows rows run on Linux too
// and the other way round.
struct AbsCase {
    PathStyle style;
    const char* cwd;
    const char* arg;
    const char* expected;
};

class MakeAbsolute : public testing::TestWithParam<AbsCase> {};

TEST_P(MakeAbsolute, NormalisesLexically) {
    const auto& c = GetParam();
    // Plays the part of the current folder that Windows keeps for each drive. It knows one for E
    // alone, so E:clip.mkv lands in E:\Videos\Old while F:clip.mkv lands at the root of F.
    const auto drives = [](char d) -> std::string { return d == 'E' ? "E:\\Videos\\Old" : ""; };
    EXPECT_EQ(orvane::make_absolute(c.arg, c.cwd, c.style, drives), c.expected)
        << "arg '" << c.arg << "' from '" << c.cwd << "'";
}

// The work is done on the text alone, without needing the folders to exist. A ".." removes the
// component before it and stops at the root, so "../../x" from "/" gives "/x". Repeated separators
// become one, which is why an address passed as an argument comes out as a path with "http:/" in
// it. The styles differ at the end: "c/" loses its separator under Posix, "dir\" keeps it under
// Windows. A leading single backslash takes the drive of the working folder, and a share stays
// whole as the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeAbsolute,
    testing::Values(
        AbsCase{PathStyle::Posix, "/home/ana/Music", "song.mp3", "/home/ana/Music/song.mp3"},
        AbsCase{PathStyle::Posix, "/home/ana/Music/Rock", "../a.mp3", "/home/ana/Music/a.mp3"},
        AbsCase{PathStyle::Posix, "/home/ana/Music/Rock", ".", "/home/ana/Music/Rock"},
        AbsCase{PathStyle::Posix, "/home/ana", "", "/home/ana"},
        AbsCase{PathStyle::Posix, "/home/ana", "a//b/./c/", "/home/ana/a/b/c"},
        AbsCase{PathStyle::Posix, "/", "../../x", "/x"},
        AbsCase{PathStyle::Posix, "/home/ana", "/etc/../var//log", "/var/log"},
        AbsCase{PathStyle::Posix, "/home/ana", "http://radio.example/live",
                "/home/ana/http:/radio.example/live"},
        AbsCase{PathStyle::Windows, "D:\\Music", "song.mp3", "D:\\Music\\song.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music\\Rock", "..\\a.mp3", "D:\\Music\\a.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music\\Rock", ".", "D:\\Music\\Rock"},
        AbsCase{PathStyle::Windows, "D:\\Music", "", "D:\\Music"},
        AbsCase{PathStyle::Windows, "D:\\Music", "sub/dir//x.mp3", "D:\\Music\\sub\\dir\\x.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music", "C:/Temp/../a.mp3", "C:\\a.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music", "\\Other\\b.mp3", "D:\\Other\\b.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music", "D:c.mp3", "D:\\Music\\c.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music", "E:clip.mkv", "E:\\Videos\\Old\\clip.mkv"},
        AbsCase{PathStyle::Windows, "D:\\Music", "F:clip.mkv", "F:\\clip.mkv"},
        AbsCase{PathStyle::Windows, "D:\\Music", "C:\\..\\..\\x", "C:\\x"},
        AbsCase{PathStyle::Windows, "D:\\Music", "\\\\srv\\share\\a\\..\\b.mp3",
                "\\\\srv\\share\\b.mp3"},
        AbsCase{PathStyle::Windows, "D:\\Music", "dir\\", "D:\\Music\\dir\\"}));

// An empty argument turns into the working folder instead of being dropped, so the result at a
// position still belongs to the argument at that position.
TEST(MakeArgsAbsolute, KeepsOrderAndCount) {
    const auto out = orvane::make_args_absolute({"b", "", "a"}, "/m", PathStyle::Posix);
    EXPECT_EQ(out, (std::vector<std::string>{"/m/b", "/m", "/m/a"}));
}

TEST(AppDataDir, PlacesTheFolderByPlatform) {
    // Under Posix the folder stands directly in the home folder, and the spaces in its name are
    // kept as they are.
    EXPECT_EQ(orvane::app_data_dir_path(PathStyle::Posix, std::nullopt, "/home/user"),
              "/home/user/Orvane Media Player");
    EXPECT_EQ(orvane::app_data_dir_path(PathStyle::Windows, std::string("C:\\Users\\ana\\AppData\\Roaming"),
                                        "C:\\Users\\ana"),
              "C:\\Users\\ana\\AppData\\Roaming\\Orvane Media Player");
    // APPDATA empty or unset: the home folder's AppData\Roaming.
    for (const auto& appdata : {std::optional<std::string>(""), std::optional<std::string>()}) {
        // A variable that is set but empty must count as unset, so both rounds of the loop expect
        // the same path.
        EXPECT_EQ(orvane::app_data_dir_path(PathStyle::Windows, appdata, "C:\\Users\\ana"),
                  "C:\\Users\\ana\\AppData\\Roaming\\Orvane Media Player");
    }
}

TEST(DisplayName, IsTheLastComponent) {
    struct Case {
        PathStyle style;
        const char* location;
        const char* name;
    };
    // Windows splits at both slashes and at the drive colon, so "C:a.mp3" gives "a.mp3". Posix
    // splits at "/" alone, so a backslash stays part of the name. A location that ends in a
    // separator gives an empty name, and code that shows names has to be ready for that.
    for (const auto& c : {
             Case{PathStyle::Windows, "C:\\Music\\a.mp3", "a.mp3"},
             Case{PathStyle::Windows, "C:a.mp3", "a.mp3"},
             Case{PathStyle::Windows, "C:/Music/b.mp3", "b.mp3"},
             Case{PathStyle::Windows, "C:", ""},
             Case{PathStyle::Posix, "/music/a\\b.mp3", "a\\b.mp3"},
             Case{PathStyle::Posix, "http://radio.example:8000/live", "live"},
             Case{PathStyle::Posix, "http://radio.example/", ""},
             Case{PathStyle::Posix, "", ""},
             Case{PathStyle::Posix, "solo.mp3", "solo.mp3"},
         }) {
        EXPECT_EQ(orvane::display_name(c.location, c.style), c.name) << c.location;
    }
}

}  // namespace
