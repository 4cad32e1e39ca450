/*
 * Works on the texts and numbers handed in and keeps no state between calls. The main path is
 * judge_descriptor, which trims the body, takes the first version found in it and compares that
 * with the current one. The other functions derive file names and the signature's address from a
 * download address, read the file name out of a signature's comment, and compute download
 * progress.
 */
#include "online/update_rules.h"

#include <algorithm>
#include <limits>

#include "app/unicode_space.h"

namespace orvane::online {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string update_address(std::string_view body) { return std::string(trim_unicode_space(body)); }

std::optional<std::string> find_version(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_digit(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < text.size() && is_digit(text[pos])) ++pos;
        // In "v3/app_1.4.2" the run "3" is followed by a slash and passed over; "1" has a full
        // stop and a digit after it, so "1.4" is returned. Testing pos + 1 first keeps a full stop
        // at the very end from causing a read past the text.
        if (pos + 1 < text.size() && text[pos] == '.' && is_digit(text[pos + 1])) {
            std::size_t end = pos + 1;
            while (end < text.size() && is_digit(text[end])) ++end;
            return std::string(text.substr(start, end - start));
        }
        // The run is used up; the search goes on after it.
    }
    return std::nullopt;
}

bool is_newer_version(std::string_view version, std::string_view current) {
    // std::string_view compares through char_traits<char>, which orders as
    // unsigned bytes: for UTF-8 that is code-point order.
    return version.compare(current) > 0;
}

UpdateCheck judge_descriptor(std::string_view body, std::string_view current) {
    UpdateCheck check;
    check.address = update_address(body);
    if (check.address.empty()) return check;
    auto version = find_version(check.address);
    // The verdict keeps its default, nothing, although the address is already filled in.
    if (!version) return check;
    check.version = std::move(*version);
    check.verdict = is_newer_version(check.version, current) ? UpdateVerdict::newer
                                                             : UpdateVerdict::up_to_date;
    return check;
}

std::string installer_file_name(std::string_view address, PathStyle style) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (is_path_separator(address[i], style)) start = i + 1;
    }
    const std::string_view last = address.substr(start);
    constexpr std::string_view exe = ".exe";
    // The size test comes first because the subtraction would wrap round for a shorter name.
    if (last.size() >= exe.size() && last.substr(last.size() - exe.size()) == exe) {
        return std::string(last);
    }
    return "talvik_setup.exe";
}

std::string signature_address(std::string_view address) {
    // The authority cannot hold "?" or "#", so the first of either ends the path.
    const std::size_t end = std::min(address.find('?'), address.find('#'));
    // npos is the largest size_t, so min yields it only when both marks are absent. Otherwise
    // "a/s.exe?x=1" becomes "a/s.exe.minisig?x=1".
    if (end == std::string_view::npos) return std::string(address) + ".minisig";
    return std::string(address.substr(0, end)) + ".minisig" + std::string(address.substr(end));
}

std::string offered_file_name(std::string_view address) {
    // Cutting before the search for the slash keeps one inside the query, as in "a/s.exe?p=b/c",
    // from being taken for the last.
    address = address.substr(0, std::min(address.find('?'), address.find('#')));
    const std::size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

bool version_is_in_file_name(std::string_view address) {
    const auto offered = find_version(address);
    return offered && offered == find_version(offered_file_name(address));
}

std::optional<std::string> trusted_comment_file(std::string_view comment) {
    constexpr std::string_view key = "file:";
    std::optional<std::string> found;
    while (true) {
        const std::size_t tab = comment.find('\t');
        const std::string_view field = comment.substr(0, tab);
        if (field.starts_with(key)) {
            if (found) return std::nullopt;  // two names: neither binds
            found = std::string(field.substr(key.size()));
        }
        if (tab == std::string_view::npos) break;
        comment.remove_prefix(tab + 1);
    }
    return found;
}

std::optional<int> progress_percent(std::uint64_t blocks, std::uint64_t block_size,
                                    std::int64_t total_length) {
    if (total_length <= 0) return std::nullopt;
    constexpr auto int_max = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const auto total = static_cast<std::uint64_t>(total_length);
    // Dividing tests for overflow without causing it, and the zero test keeps that division valid.
    if (block_size != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / block_size) {
        return static_cast<int>(int_max);
    }
    const std::uint64_t bytes = blocks * block_size;
    // floor(bytes * 100 / total) without ever forming bytes * 100: the whole
    // multiples of total, then the remainder's share added up a hundred
    // times. Every sum stays below 2 * total < 2^64.
    const std::uint64_t whole = bytes / total;
    const std::uint64_t rest = bytes % total;
    std::uint64_t share = 0;
    std::uint64_t carry = 0;
    // Since rest is below total, one subtraction a round is enough. With 3 of 8 bytes, a hundred
    // additions of 3 make 300, which holds 8 thirty-seven times, so share ends at 37.
    for (int i = 0; i < 100; ++i) {
        carry += rest;
        if (carry >= total) {
            carry -= total;
            ++share;
        }
    }
    // Tested before whole * 100 is formed, which could overflow. The min below is still needed:
    // with a 32-bit int, 21474836 * 100 + 99 is already past the largest int.
    if (whole > int_max / 100) return static_cast<int>(int_max);
    return static_cast<int>(std::min(whole * 100 + share, int_max));
}

}  // namespace orvane::online
