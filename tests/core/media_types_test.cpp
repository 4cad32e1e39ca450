#include "player/media_types.h"

#include <gtest/gtest.h>

namespace {

// The open-file dialog's filter, exactly as users have always seen it.
TEST(MediaTypes, FileDialogWildcardIsTheFiveDialogPatternsThenAllFiles) {
    EXPECT_EQ(orvane::media_file_wildcard(),
              "Media files (*.mp4;*.mkv;*.avi;*.mp3;*.wav)|*.mp4;*.mkv;*.avi;*.mp3;*.wav|"
              "All files (*.*)|*.*");
}

// The folder scan takes all ten extensions, those the dialog leaves out
// too, in any case; an extension only at the start or in the middle of a
// name is not one.
TEST(MediaTypes, FolderScanTakesAllTenExtensionsInAnyCase) {
    for (const char* name : {"a.mp4", "a.MKV", "a.Avi", "a.mp3", "a.wav", "a.flac", "a.MOV", "a.wmv",
                             "a.mpg", "a.mpeg", ".mp3"}) {
        EXPECT_TRUE(orvane::has_media_extension(name)) << name;
    }
    for (const char* name : {"a.ogg", "a.mp3.txt", "mp3", "a.mpe", "a.m3u", "a.mp4 ", ""}) {
        EXPECT_FALSE(orvane::has_media_extension(name)) << name;
    }
}

}  // namespace
