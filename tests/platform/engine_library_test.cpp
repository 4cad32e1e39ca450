// Finding and loading the engine library: the file beside the executable
// first, then the installed engine, then the loader's own search.
#include <gtest/gtest.h>

#include "player/engine/vlc/engine_location.h"
#include "win_test_util.h"

namespace platform = orvane::platform;
namespace location = orvane::player::vlc;
using orvane::test::TempDir;

namespace {

// Built by the test build: libvlc.dll, which needs libvlccore.dll from its
// own folder.
std::string fake_engine_dir() { return orvane::test::exe_dir() + "\\fake-engine"; }

void copy_fake_engine(const std::string& to) {
    for (const char* name : {"libvlc.dll", "libvlccore.dll"}) {
        std::filesystem::copy_file(orvane::to_path(fake_engine_dir() + "\\" + name),
                                   orvane::to_path(to + "\\" + name));
    }
}

TEST(EngineLibrary, FileBesideTheExecutableComesFirstAndLoads) {
    TempDir app;
    copy_fake_engine(app.path());
    const auto candidates = location::engine_library_candidates(app.path());
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates.front(), app / "libvlc.dll");
    EXPECT_EQ(candidates.back(), "libvlc.dll");

    // Loaded by its full path from a folder that is not ours, it still finds
    // the library it needs beside it.
    platform::SharedLibrary library(candidates.front());
    ASSERT_TRUE(library);
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.symbol("fake_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("libvlc_no_such_function"), nullptr);
}

TEST(EngineLibrary, WithoutTheFileTheInstalledEngineIsLookedFor) {
    TempDir app;
    const auto candidates = location::engine_library_candidates(app.path());
    ASSERT_FALSE(candidates.empty());
    for (const auto& c : candidates) EXPECT_EQ(c.find(app.path()), std::string::npos) << c;
    EXPECT_EQ(candidates.back(), "libvlc.dll");
}

// The installed engine as its installer records it, for one test.
class RegisteredEngine {
public:
    explicit RegisteredEngine(const std::string& install_dir) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VideoLAN\\VLC", 0, nullptr, 0,
                                    KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        created_ = disposition == REG_CREATED_NEW_KEY;
        const std::wstring dir = platform::widen(install_dir);
        EXPECT_EQ(::RegSetValueExW(key, L"InstallDir", 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(dir.c_str()),
                                   static_cast<DWORD>((dir.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    ~RegisteredEngine() {
        if (created_) ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VideoLAN\\VLC", KEY_WOW64_64KEY, 0);
    }

private:
    bool created_ = false;
};

TEST(EngineLibrary, InstalledEngineIsUsedWhenNoneIsBesideTheExecutable) {
    TempDir app, installed;
    copy_fake_engine(installed.path());
    RegisteredEngine registered(installed.path());

    const auto candidates = location::engine_library_candidates(app.path());
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates.front(), installed / "libvlc.dll");
    platform::SharedLibrary library(candidates.front());
    EXPECT_NE(library.symbol("fake_answer"), nullptr);

    // A library beside the executable still goes first.
    copy_fake_engine(app.path());
    const auto both = location::engine_library_candidates(app.path());
    ASSERT_GE(both.size(), 3u);
    EXPECT_EQ(both[0], app / "libvlc.dll");
    EXPECT_EQ(both[1], installed / "libvlc.dll");
}

TEST(EngineLibrary, PluginFolderOnlyWhenAFolderIsThere) {
    TempDir app;
    EXPECT_EQ(location::engine_plugin_dir(app.path()), std::nullopt);
    orvane::test::write_file(app / "plugins", "not a folder");
    EXPECT_EQ(location::engine_plugin_dir(app.path()), std::nullopt);
    std::filesystem::remove(orvane::to_path(app / "plugins"));
    std::filesystem::create_directory(orvane::to_path(app / "plugins"));
    EXPECT_EQ(location::engine_plugin_dir(app.path()), app / "plugins");
}

TEST(EngineLibrary, LoadFailureCarriesTheNameAndTheSystemsReason) {
    TempDir app;
    try {
        platform::SharedLibrary missing(app / "libvlc.dll");
        FAIL() << "loaded a library that does not exist";
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find(app / "libvlc.dll"), std::string::npos) << e.what();
    }
    // A library whose own dependency is missing fails to load, too.
    std::filesystem::copy_file(orvane::to_path(fake_engine_dir() + "\\libvlc.dll"),
                               orvane::to_path(app / "libvlc.dll"));
    EXPECT_THROW(platform::SharedLibrary(app / "libvlc.dll"), platform::SystemError);
}

// The engine stays once it has been loaded: its own threads may still be
// leaving its code when the last handle is closed.
TEST(EngineLibrary, LibraryForTheProcessStaysWithWhatItLoadedAfterItIsClosed) {
    const orvane::test::SelfAsChild child("open-and-close-engine");
    ASSERT_TRUE(child.started());
    child.wait(30000);
    // 5: an ordinary library stayed; 6: the one for the process left.
    EXPECT_EQ(child.exit_code(), 0u);
}

TEST(EngineLibrary, MovedLibraryIsClosedOnce) {
    platform::SharedLibrary a(fake_engine_dir() + "\\libvlc.dll");
    platform::SharedLibrary b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_NE(b.symbol("libvlc_get_version"), nullptr);
    a = std::move(b);
    EXPECT_TRUE(a);
    EXPECT_EQ(b.symbol("libvlc_get_version"), nullptr);
}

}  // namespace
