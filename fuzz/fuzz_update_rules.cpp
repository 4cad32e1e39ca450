// The update descriptor: trimming, the version search and order, the
// installer's file name, its signature's address and the progress figure.
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "app/unicode_space.h"
#include "app/utf8.h"
#include "fuzz_check.h"
#include "online/update_rules.h"

using namespace orvane::online;

namespace {

// Only the first dot is exempt from the digit test, so a second one fails: "1.2" passes, "1.2.3"
// does not. The early return turns away ".2" and "2.", which lack digits on one side.
bool is_version_text(std::string_view v) {
    const std::size_t dot = v.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == v.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i != dot && (v[i] < '0' || v[i] > '9')) return false;
    }
    return true;
}

// The caller passes only a valid UTF-8 `body`; `current` may hold any bytes.
void check_descriptor(std::string_view body, std::string_view current) {
    const std::string address = update_address(body);
    // The address must be an unaltered piece of the body. An empty address passes too, since an
    // empty text is found at position 0.
    FUZZ_CHECK(body.find(address) != std::string_view::npos);
    FUZZ_CHECK(orvane::trim_unicode_space(address) == address);

    const auto version = find_version(address);
    if (version) {
        FUZZ_CHECK(is_version_text(*version));
        FUZZ_CHECK(address.find(*version) != std::string::npos);
    }
    // An independent reading of the rule: the leftmost digits-dot-digits,
    // each run taken whole. (std::regex recurses per character, so only
    // short texts are held against it.)
    if (address.size() <= 256) {
        // Static, so the pattern is built once and not for every input. For "v1.2.3" it matches
        // "1.2".
        static const std::regex pattern("[0-9]+\\.[0-9]+");
        std::smatch m;
        if (std::regex_search(address, m, pattern)) {
            FUZZ_CHECK(version && *version == m.str());
        } else {
            FUZZ_CHECK(!version);
        }
    }

    // The verdict must agree with the separate calls: `nothing` exactly when there is no address
    // or no version in it, `newer` exactly when the ordering says so.
    const UpdateCheck check = judge_descriptor(body, current);
    FUZZ_CHECK(check.address == address);
    if (address.empty() || !version) {
        FUZZ_CHECK(check.verdict == UpdateVerdict::nothing);
    } else {
        FUZZ_CHECK(check.version == *version);
        FUZZ_CHECK((check.verdict == UpdateVerdict::newer) == is_newer_version(*version, current));
        FUZZ_CHECK(check.verdict != UpdateVerdict::nothing);
    }

    for (const auto style : {orvane::PathStyle::Posix, orvane::PathStyle::Windows}) {
        const std::string name = installer_file_name(address, style);
        FUZZ_CHECK(name.size() >= 4 && name.ends_with(".exe"));
        for (const char c : name) FUZZ_CHECK(!orvane::is_path_separator(c, style));
        // Either the fixed fallback name or the unchanged tail of the address.
        FUZZ_CHECK(name == "talvik_setup.exe" || address.ends_with(name));
    }

    const std::string sig = signature_address(address);
    FUZZ_CHECK(sig.size() == address.size() + 8);
    // The suffix goes before any query or fragment: "a.exe?x=1" has its cut at 5 and becomes
    // "a.exe.minisig?x=1". A failed find gives npos, the largest value, so the minimum falls back
    // to the address's length.
    const std::size_t cut = std::min({address.find('?'), address.find('#'), address.size()});
    FUZZ_CHECK(sig.compare(0, cut, address, 0, cut) == 0);
    FUZZ_CHECK(sig.compare(cut, 8, ".minisig") == 0);
    FUZZ_CHECK(sig.compare(cut + 8, std::string::npos, address, cut) == 0);
}

// Holds the comparison to a strict order over arbitrary texts, not just versions: nothing is newer
// than itself, two texts are never each newer than the other, and two different texts always have
// a newer one.
void check_order(std::string_view a, std::string_view b) {
    FUZZ_CHECK(!is_newer_version(a, a));
    FUZZ_CHECK(!(is_newer_version(a, b) && is_newer_version(b, a)));
    if (a != b) FUZZ_CHECK(is_newer_version(a, b) || is_newer_version(b, a));
    // A longer text that begins with the other is the newer.
    if (a.size() > b.size() && a.starts_with(b)) FUZZ_CHECK(is_newer_version(a, b));
}

// Takes three 64-bit values from the first 24 bytes; a shorter input skips the check. They are
// copied out because `data` need not be aligned for them.
void check_progress(const unsigned char* data, std::size_t size) {
    if (size < 24) return;
    std::uint64_t blocks, block_size;
    std::int64_t total;
    std::memcpy(&blocks, data, 8);
    std::memcpy(&block_size, data + 8, 8);
    std::memcpy(&total, data + 16, 8);
    const auto percent = progress_percent(blocks, block_size, total);
    // No figure for a zero or negative total, so the division further down never meets a zero
    // divisor.
    FUZZ_CHECK(percent.has_value() == (total > 0));
    if (!percent) return;
    FUZZ_CHECK(*percent >= 0);
    // One factor is widened before multiplying, so the product of two 64-bit values cannot wrap.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(blocks) * block_size;
    if (bytes <= std::numeric_limits<std::uint64_t>::max()) {
        // Rounded down and not capped at 100: 3 blocks of 8192 against a total of 20000 give 122.
        // Only the range of int limits it.
        unsigned __int128 exact = bytes * 100 / static_cast<unsigned __int128>(total);
        const auto int_max = static_cast<unsigned __int128>(std::numeric_limits<int>::max());
        if (exact > int_max) exact = int_max;
        FUZZ_CHECK(static_cast<unsigned __int128>(*percent) == exact);
    } else {
        // A product beyond 64 bits exceeds any positive 64-bit total, so the figure is at least
        // 100.
        FUZZ_CHECK(*percent >= 100);
    }
    // At the maximum, `blocks + 1` would wrap to 0 and the figure could fall.
    if (blocks < std::numeric_limits<std::uint64_t>::max()) {
        FUZZ_CHECK(*progress_percent(blocks + 1, block_size, total) >= *percent);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    // Reads the raw bytes from the start, whatever the NUL split below makes of them.
    check_progress(data, size);
    // A fetched descriptor is strict UTF-8; a NUL splits it from the
    // version the build would compare with.
    const std::size_t nul = bytes.find('\0');
    const std::string_view body = bytes.substr(0, nul);
    const std::string_view current =
        nul == std::string_view::npos ? std::string_view("2.2") : bytes.substr(nul + 1);
    // Runs before the UTF-8 test, so the ordering also meets malformed text.
    check_order(body, current);
    if (orvane::is_valid_utf8(body)) check_descriptor(body, current);
    return 0;
}
