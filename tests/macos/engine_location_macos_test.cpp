// The macOS engine-location rules, compiled and run on the build machine:
// they use only the standard library and the platform layer, so unlike the
// rest of the macOS sources they need no macOS to be checked. The installed
// VLC's folder under /Applications does not exist here, so the cases cover
// the engine beside the executable, the loader's own search and the
// ORVANE_LIBVLC override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/vlc/engine_location.h"
#include "support/test_files.h"

namespace location = orvane::player::vlc;
using orvane::test::ScopedEnv;
using orvane::test::TempDir;
using orvane::test::write_file;

TEST(MacEngineLocation, LoaderSearchAloneWhenNothingLiesBeside) {
    TempDir app;
    ScopedEnv env("ORVANE_LIBVLC", std::nullopt);
    EXPECT_EQ(location::engine_library_candidates(app.str()),
              std::vector<std::string>{"libvlc.dylib"});
    EXPECT_EQ(location::engine_plugin_dir(app.str()), std::nullopt);
}

TEST(MacEngineLocation, EngineAndPluginsBesideTheExecutableComeFirst) {
    TempDir app;
    ScopedEnv env("ORVANE_LIBVLC", std::nullopt);
    write_file(app / "libvlc.dylib", "");
    std::filesystem::create_directory(app / "plugins");
    EXPECT_EQ(location::engine_library_candidates(app.str()),
              (std::vector<std::string>{(app / "libvlc.dylib").string(), "libvlc.dylib"}));
    EXPECT_EQ(location::engine_plugin_dir(app.str()), (app / "plugins").string());
    // A folder of that name is no library.
    TempDir other;
    std::filesystem::create_directory(other / "libvlc.dylib");
    EXPECT_EQ(location::engine_library_candidates(other.str()),
              std::vector<std::string>{"libvlc.dylib"});
}

TEST(MacEngineLocation, OverrideNamesTheOnlyCandidateAndNoPluginFolder) {
    TempDir app;
    write_file(app / "libvlc.dylib", "");
    ScopedEnv env("ORVANE_LIBVLC", "/opt/vlc/libvlc.dylib");
    EXPECT_EQ(location::engine_library_candidates(app.str()),
              std::vector<std::string>{"/opt/vlc/libvlc.dylib"});
    EXPECT_EQ(location::engine_plugin_dir(app.str()), std::nullopt);
}
