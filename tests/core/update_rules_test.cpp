/*
 * Checks the rules for finding, naming and fetching an update, all on plain strings and numbers
 * without any network. A descriptor's text is judged against version 2.2, giving a verdict, a
 * version and an address. Further tests take such addresses apart: whether the version belongs to
 * the file name, which name the installer gets, where its signature lies and which file a
 * signature's comment names. The last group covers download progress, where large sizes must not
 * overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "online/update_rules.h"

namespace {

using orvane::PathStyle;
using orvane::online::DOWNLOAD_BLOCK_SIZE;
using orvane::online::installer_file_name;
using orvane::online::judge_descriptor;
using orvane::online::progress_percent;
using orvane::online::UpdateVerdict;

struct DescriptorCase {
    const char* name;
    std::string body;
    UpdateVerdict verdict;
    // The version is compared only when the verdict is not nothing, so the rows without one leave
    // it empty.
    std::string version;  // expected when a version is found
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

// The parameterized tests run under the suite name Cases/Descriptor, so the plain TESTs named
// Descriptor further down form a separate suite and take no parameter.
class Descriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptor, FindsVersionAndComparesAsText) {
    const DescriptorCase& c = GetParam();
    // 2.2 plays the part of the installed version in every row, so the verdicts in the table hold
    // only against it.
    const auto check = judge_descriptor(c.body, "2.2");
    EXPECT_EQ(check.verdict, c.verdict);
    if (c.verdict != UpdateVerdict::nothing) {
        EXPECT_EQ(check.version, c.version);
    }
}

std::string at(const std::string& version) {
    return "https://updates.example/software/setup_" + version + ".exe";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Descriptor,
    ::testing::Values(
        DescriptorCase{"Minor", at("2.3"), UpdateVerdict::newer, "2.3"},
        DescriptorCase{"LongerWithSamePrefix", at("2.20"), UpdateVerdict::newer, "2.20"},
        DescriptorCase{"Major", at("3.0"), UpdateVerdict::newer, "3.0"},
        DescriptorCase{"Same", at("2.2"), UpdateVerdict::up_to_date, "2.2"},
        DescriptorCase{"TwoTenIsOlderAsText", at("2.10"), UpdateVerdict::up_to_date, "2.10"},
        DescriptorCase{"TenIsOlderAsText", at("10.0"), UpdateVerdict::up_to_date, "10.0"},
        DescriptorCase{"Older", at("1.9"), UpdateVerdict::up_to_date, "1.9"},
        DescriptorCase{"ThreePartsGiveTheFirstTwo", at("1.2.5"), UpdateVerdict::up_to_date,
                       "1.2"},
        DescriptorCase{"NumericHostWins", "http://10.0.0.7/setup_3.0.exe",
                       UpdateVerdict::up_to_date, "10.0"},
        DescriptorCase{"WholeDigitRunBeforeTheDot", "https://h/v12x4.7.exe",
                       UpdateVerdict::newer, "4.7"},
        DescriptorCase{"DotWithoutDigitAfterIsSkipped", "https://h/r2./setup_2.3.exe",
                       UpdateVerdict::newer, "2.3"},
        DescriptorCase{"WhiteSpaceOnly", " \t\r\n \u00a0", UpdateVerdict::nothing, ""},
        DescriptorCase{"Empty", "", UpdateVerdict::nothing, ""},
        DescriptorCase{"NoVersion", "https://updates.example/setup.exe", UpdateVerdict::nothing,
                       ""},
        DescriptorCase{"TwoLinesTakenWhole", "2.3\nhttps://h/setup.exe\n", UpdateVerdict::newer,
                       "2.3"}),
    [](const auto& p) { return std::string(p.param.name); });

// Only the ends are trimmed. A line break inside the text stays in the address, so a two-line
// descriptor is not reduced to its second line.
TEST(Descriptor, AddressIsTheWholeTrimmedText) {
    EXPECT_EQ(judge_descriptor("\r\n\t https://h/a_2.3.exe \r\n", "2.2").address,
              "https://h/a_2.3.exe");
    EXPECT_EQ(judge_descriptor("2.3\r\nhttps://h/x.exe\n", "2.2").address,
              "2.3\r\nhttps://h/x.exe");
}

// The version that is found first in the whole address must also be the one in the file name. In
// v9.9/setup_1.0.exe the first is 9.9 but the file says 1.0, so it is not bound; with 2.3 in both
// places it is.
TEST(Descriptor, OfferedVersionMustBeTheFileNamesOwn) {
    struct Case {
        const char* address;
        bool bound;
    };
    const Case cases[] = {
        {"https://h/sw/setup_2.3.exe", true},
        {"https://h/v2.3/setup_2.3.exe?x=1.5", true},
        {"https://h/v9.9/setup_1.0.exe", false},       // a folder's version
        {"https://10.0.0.7/setup_3.0.exe", false},     // the host's
        {"https://h/sw/setup_2.3.exe?v=9.9", true},    // the query is not looked at...
        {"https://h/sw/setup.exe?v=9.9", false},       // ...nor does it bind
        {"https://h/sw/setup.exe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvane::online::version_is_in_file_name(c.address), c.bound) << c.address;
    }
}

// The path style is part of the row because it decides whether a backslash separates folders.
struct FileNameCase {
    const char* name;
    std::string address;
    PathStyle style;
    std::string file;
};

void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.name; }

class InstallerName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(InstallerName, TakesLastPartEndingInExe) {
    const FileNameCase& c = GetParam();
    EXPECT_EQ(installer_file_name(c.address, c.style), c.file);
}

// A last part that does not end in exactly .exe, in lower case, gives way to the fixed name
// talvik_setup.exe. That covers .EXE, a query after the extension and an address ending in a
// slash, whose last part is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerName,
    ::testing::Values(
        FileNameCase{"Plain", "https://h/sw/setup_2.3.exe", PathStyle::Posix, "setup_2.3.exe"},
        FileNameCase{"UpperCaseExe", "https://h/sw/SETUP_2.3.EXE", PathStyle::Posix,
                     "talvik_setup.exe"},
        FileNameCase{"QueryAfterExe", "https://h/setup_2.3.exe?token=1", PathStyle::Posix,
                     "talvik_setup.exe"},
        FileNameCase{"TrailingSlash", "https://h/setup_2.3/", PathStyle::Posix,
                     "talvik_setup.exe"},
        FileNameCase{"BackslashOnWindows", "https://h/sw\\setup_2.3.exe", PathStyle::Windows,
                     "setup_2.3.exe"},
        FileNameCase{"BackslashKeptOnPosix", "https://h/sw\\setup_2.3.exe", PathStyle::Posix,
                     "sw\\setup_2.3.exe"},
        FileNameCase{"NoSlashAtAll", "setup_2.3.exe", PathStyle::Posix, "setup_2.3.exe"}),
    [](const auto& p) { return std::string(p.param.name); });

// The suffix goes before the first ? or #, whichever comes first. In #part?x the question mark
// belongs to the fragment, and the slash inside x=/y must not be taken for a path separator.
TEST(SignatureAddress, AddsSuffixToThePathBeforeAnyQuery) {
    using orvane::online::signature_address;
    EXPECT_EQ(signature_address("https://h/sw/setup_2.3.exe"), "https://h/sw/setup_2.3.exe.minisig");
    EXPECT_EQ(signature_address("https://h/setup.exe?v=2.3&x=/y"),
              "https://h/setup.exe.minisig?v=2.3&x=/y");
    EXPECT_EQ(signature_address("https://h/setup.exe#part?x"), "https://h/setup.exe.minisig#part?x");
}

// The query and fragment must be cut off before the last slash is looked for: otherwise
// canal=1/x#y would give x#y. An address whose path ends in a slash has an empty name.
TEST(OfferedFileName, LastPathPartWithoutQueryOrFragment) {
    using orvane::online::offered_file_name;
    EXPECT_EQ(offered_file_name("https://h/sw/setup_2.3.exe"), "setup_2.3.exe");
    EXPECT_EQ(offered_file_name("https://h/sw/setup_2.3.exe?canal=1/x#y"), "setup_2.3.exe");
    EXPECT_EQ(offered_file_name("https://h/sw/#a/b"), "");
}

// Fields are separated by tabs, and file: counts only at the start of one. An empty name and no
// field at all are different results, and two file fields give nothing rather than a choice
// between them.
TEST(TrustedCommentFile, TheOneFileFieldOrNothing) {
    using orvane::online::trusted_comment_file;
    struct Case {
        const char* comment;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"timestamp:1700000000\tfile:setup_2.3.exe\thashed", "setup_2.3.exe"},
        {"file:setup_2.3.exe", "setup_2.3.exe"},
        {"file:", ""},
        {"timestamp:1700000000", std::nullopt},
        {"a file:setup_2.3.exe", std::nullopt},  // not a field of its own
        {"file:setup_1.0.exe\tfile:setup_2.3.exe", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(trusted_comment_file(c.comment), c.file) << c.comment;
}

// An unknown length, -1 or 0, gives no percentage, which also keeps the zero from being divided
// by.
TEST(ProgressPercent, NothingWithoutALength) {
    EXPECT_EQ(progress_percent(3, DOWNLOAD_BLOCK_SIZE, -1), std::nullopt);
    EXPECT_EQ(progress_percent(3, DOWNLOAD_BLOCK_SIZE, 0), std::nullopt);
}

TEST(ProgressPercent, WholePercentsRoundedDown) {
    EXPECT_EQ(progress_percent(0, 8192, 81920), 0);
    EXPECT_EQ(progress_percent(1, 8192, 81920), 10);
    EXPECT_EQ(progress_percent(1, 8192, 3 * 8192), 33);
    EXPECT_EQ(progress_percent(2, 8192, 3 * 8192), 66);
    // The last block counts whole, so a short tail passes 100.
    EXPECT_EQ(progress_percent(2, 8192, 8193), 199);
}

TEST(ProgressPercent, ExactAtSeveralGigabytes) {
    const std::int64_t total = 6'000'000'000;  // bytes * 100 overflows 32 bits long before
    // The division drops a remainder, so these blocks hold 2,999,992,320 bytes, just under half,
    // and give 49. One more block makes 3,000,000,512 and gives 50.
    const std::uint64_t half_blocks = 3'000'000'000 / DOWNLOAD_BLOCK_SIZE;  // 366210 blocks
    EXPECT_EQ(progress_percent(half_blocks, DOWNLOAD_BLOCK_SIZE, total), 49);
    EXPECT_EQ(progress_percent(half_blocks + 1, DOWNLOAD_BLOCK_SIZE, total), 50);
    // Adding the block size less one rounds up, so the partial last block is counted: 732,422
    // blocks reach 100, and one fewer stays at 99.
    const std::uint64_t all_blocks = (6'000'000'000 + DOWNLOAD_BLOCK_SIZE - 1) / DOWNLOAD_BLOCK_SIZE;
    EXPECT_EQ(progress_percent(all_blocks, DOWNLOAD_BLOCK_SIZE, total), 100);
    EXPECT_EQ(progress_percent(all_blocks - 1, DOWNLOAD_BLOCK_SIZE, total), 99);
}

TEST(ProgressPercent, HugeLengthsDoNotOverflow) {
    // bytes * 100 would not fit in 64 bits here.
    const std::int64_t total = INT64_MAX;
    // INT64_MAX / 2 / 8192 rounds down to 2^49 - 1 blocks, which is 8192 bytes short of 2^62 and
    // so just under half of the total.
    EXPECT_EQ(progress_percent(static_cast<std::uint64_t>(INT64_MAX / 2 / 8192), 8192, total), 49);
    // Here even blocks times block size does not fit in 64 bits; the result must stop at INT32_MAX
    // instead of wrapping round.
    EXPECT_EQ(progress_percent(UINT64_MAX, 8192, 1), INT32_MAX);
}

}  // namespace
