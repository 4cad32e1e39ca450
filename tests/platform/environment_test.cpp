// The process environment as the Windows layer reports and changes it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/args.h"
#include "app/paths.h"
#include "app/service/app_data_dir.h"
#include "win_test_util.h"

namespace platform = orvane::platform;
using orvane::test::EnvOverride;
using orvane::test::SelfAsChild;
using orvane::test::TempDir;

namespace {

// Checks what the platform layer says about environment variables, well-known folders, absolute
// paths and the command line, mostly against a second source: direct Win32 calls, the C runtime's
// own copy, or a file written by a child process. Variables are changed through scoped EnvOverride
// objects, while tests that change the current folder must go back themselves, since that folder
// belongs to the whole process. The last tests build on this by steering the application data
// folder through APPDATA and USERPROFILE.
std::wstring system_env(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    // On success n is the length without the terminator; when the buffer is too small it is the
    // size needed, so 1024 or more must not be used as a length. Unset, empty and oversized values
    // all come back as an empty string.
    return std::wstring(buffer, n < 1024 ? n : 0);
}

TEST(Environment, TellsUnsetFromEmpty) {
    {
        EnvOverride unset("ORVANE_PRUEBA", std::nullopt);
        EXPECT_EQ(platform::get_env("ORVANE_PRUEBA"), std::nullopt);
    }
    {
        EnvOverride empty("ORVANE_PRUEBA", "");
        EXPECT_EQ(platform::get_env("ORVANE_PRUEBA"), std::optional<std::string>(""));
    }
}

TEST(Environment, SetValueReachesSystemAndCRuntime) {
    // The engine reads its plug-in folder with getenv from the C runtime,
    // the loader reads PATH from the system: both must see the change.
    EnvOverride value("ORVANE_PRUEBA", "C:\\Programas\\Reproducción\\plugins");
    EXPECT_EQ(platform::get_env("ORVANE_PRUEBA"), "C:\\Programas\\Reproducción\\plugins");
    EXPECT_EQ(system_env(L"ORVANE_PRUEBA"), L"C:\\Programas\\Reproducci\u00f3n\\plugins");
    // The C runtime keeps its own copy of the environment, which SetEnvironmentVariableW alone
    // does not update, so a value the system sees can still be missing here.
    const wchar_t* crt = _wgetenv(L"ORVANE_PRUEBA");
    ASSERT_NE(crt, nullptr);
    EXPECT_STREQ(crt, L"C:\\Programas\\Reproducci\u00f3n\\plugins");
}

TEST(Environment, TempDirIsTheSystemsWithoutTrailingSeparator) {
    TempDir dir;
    // TMP is the first variable GetTempPathW consults. The added backslash makes the test show
    // that temp_dir removes it.
    EnvOverride tmp("TMP", dir.path() + "\\");
    EXPECT_EQ(platform::temp_dir(), dir.path());

    wchar_t system[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, system), 0u);
    // GetTempPathW ends its answer with a backslash, so exactly one has to be put back for the two
    // to match.
    EXPECT_EQ(platform::temp_dir() + "\\", platform::narrow(system));
}

TEST(Environment, HomeIsTheProfileFolder) {
    const auto profile = platform::get_env("USERPROFILE");
    ASSERT_TRUE(profile && !profile->empty());
    EXPECT_EQ(platform::home_dir(), *profile);
    // Without USERPROFILE the system's own record of the profile answers.
    EnvOverride unset("USERPROFILE", std::nullopt);
    EXPECT_FALSE(platform::home_dir().empty());
    EXPECT_TRUE(std::filesystem::is_directory(orvane::to_path(platform::home_dir())));
}

TEST(Environment, ExecutablePathNamesThisProgram) {
    const std::string exe = platform::executable_path();
    EXPECT_TRUE(exe.ends_with("\\orvane_platform_tests.exe")) << exe;
    EXPECT_TRUE(orvane::test::file_exists(exe));
}

TEST(Environment, ChangesIntoFolderWithAccents) {
    const std::string before = platform::current_dir();
    TempDir dir;
    ASSERT_TRUE(platform::change_dir(dir.path()));
    EXPECT_EQ(platform::current_dir(), dir.path());
    EXPECT_FALSE(platform::change_dir(dir / "no existe"));
    EXPECT_EQ(platform::current_dir(), dir.path());
    // Windows does not remove a folder that is some process's current one, so the test leaves it
    // before the TempDir goes out of scope.
    ASSERT_TRUE(platform::change_dir(before));
}

TEST(Environment, DriveCurrentDirIsTheSystems) {
    const std::string before = platform::current_dir();
    ASSERT_TRUE(platform::change_dir("C:\\windows\\system32"));
    EXPECT_EQ(platform::drive_current_dir('C'), "C:\\windows\\system32");
    EXPECT_EQ(platform::drive_current_dir('c'), "C:\\windows\\system32");
    // A drive that has no current folder of its own answers with its root.
    EXPECT_EQ(platform::drive_current_dir('Z'), "Z:\\");
    // A character that is no drive letter gives an empty string, not a made-up root.
    EXPECT_EQ(platform::drive_current_dir('1'), "");
    ASSERT_TRUE(platform::change_dir(before));
}

// The lexical rule for arguments must agree with the system's own
// absolute-path function.
class AbsoluteLikeSystem : public testing::TestWithParam<const char*> {};

// Both answers depend on the current folder, so both are worked out while it is
// C:\windows\system32. From there "..\a.mp3" becomes C:\windows\a.mp3, "\Other\b.mp3" becomes
// C:\Other\b.mp3 and "C:c.mp3" becomes C:\windows\system32\c.mp3.
TEST_P(AbsoluteLikeSystem, AgreesWithGetFullPathName) {
    const std::string before = platform::current_dir();
    ASSERT_TRUE(platform::change_dir("C:\\windows\\system32"));
    const std::wstring arg = platform::widen(GetParam());
    wchar_t full[1024];
    const DWORD n = ::GetFullPathNameW(arg.c_str(), 1024, full, nullptr);
    const std::string rule = orvane::make_absolute(GetParam(), platform::current_dir(),
                                                   orvane::PathStyle::Windows,
                                                   platform::drive_current_dir);
    // Going back comes before the checks on the results: a failed ASSERT returns at once and would
    // leave later tests in system32.
    ASSERT_TRUE(platform::change_dir(before));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(rule, platform::narrow(std::wstring(full, n)));
}

// Among the edges covered: ".." cannot climb above a root, so "C:\..\..\x" is C:\x; a share keeps
// its \\srv\share part; "dir\" keeps its final separator.
INSTANTIATE_TEST_SUITE_P(Cases, AbsoluteLikeSystem,
                         testing::Values("song.mp3", "..\\a.mp3", ".", "sub/dir//x.mp3",
                                         "C:/Temp/../a.mp3", "\\Other\\b.mp3", "C:c.mp3",
                                         "Z:c.mp3", "C:\\..\\..\\x", "dir\\",
                                         "\\\\srv\\share\\a\\..\\b.mp3", "canción.mp3",
                                         "c:/temp/../a.mp3", "c:c.mp3", "z:c.mp3"));

TEST(CommandLine, ArgumentsComeFromTheWideCommandLine) {
    TempDir dir;
    // The child takes its environment from this process when it is created, so the variable has to
    // be set before SelfAsChild starts it.
    EnvOverride out("ORVANE_ARGS_OUT", dir / "args.txt");
    const SelfAsChild child("report-arguments",
                            L" \"canci\u00f3n \u00f1.mp3\" \"a b\" \"\" \u20ac");
    ASSERT_TRUE(child.started());
    child.wait(60000);
    // The program's own name is not in the list. The quoted "" arrives as an empty argument, which
    // gives the blank line before the euro sign.
    EXPECT_EQ(orvane::test::read_file(dir / "args.txt"),
              "--child=report-arguments\ncanción ñ.mp3\na b\n\n€\n");
}

TEST(AppDataDir, EmptyAppdataFallsBackToRoamingUnderHome) {
    // The fallback names the folder that the system's APPDATA names.
    const auto appdata = platform::get_env("APPDATA");
    ASSERT_TRUE(appdata && !appdata->empty());
    EXPECT_EQ(orvane::app_data_dir_path(orvane::PathStyle::Windows, "", platform::home_dir()),
              *appdata + "\\Orvane Media Player");
}

TEST(AppDataDir, CreatedUnderAppdataOrItsFallback) {
    TempDir dir;
    {
        // The folder APPDATA names does not exist yet, so the call has to create it along with the
        // application's own folder inside.
        EnvOverride appdata("APPDATA", dir / "Datos de aplicación");
        EXPECT_EQ(orvane::app::get_app_data_dir(), dir / "Datos de aplicación\\Orvane Media Player");
        EXPECT_TRUE(std::filesystem::is_directory(
            orvane::to_path(dir / "Datos de aplicación\\Orvane Media Player")));
    }
    {
        // An empty APPDATA counts as unset. The path is then built from USERPROFILE, and every
        // level from Usuario down has to be created.
        EnvOverride appdata("APPDATA", "");
        EnvOverride profile("USERPROFILE", dir / "Usuario");
        EXPECT_EQ(orvane::app::get_app_data_dir(), dir / "Usuario\\AppData\\Roaming\\Orvane Media Player");
        EXPECT_TRUE(std::filesystem::is_directory(
            orvane::to_path(dir / "Usuario\\AppData\\Roaming\\Orvane Media Player")));
    }
}

}  // namespace
