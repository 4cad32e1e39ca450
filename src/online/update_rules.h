// Rules of the update check: reading the server's update descriptor,
// ordering versions, naming the installer file and turning download
// progress into a percentage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/path_style.h"

namespace orvane::online {

// The descriptor's download address: the decoded body (well-formed UTF-8)
// without the white space at its ends. Empty means there is nothing to offer.
std::string update_address(std::string_view body);

// The version that an address carries: the first run of ASCII digits that is
// followed by a full stop and at least one digit, with that full stop and the
// whole run of digits after it ("1.2.5" gives "1.2"). The search runs from
// the start of the text, so a numeric host supplies it ("10.0.0.7" gives
// "10.0"). Nothing when there is no such piece.
std::optional<std::string> find_version(std::string_view text);

// Versions are texts compared character by character; where one is the
// beginning of the other, the longer is greater. No number is read, so
// "2.20" is newer than "2.2" but "2.10" and "10.0" are not.
bool is_newer_version(std::string_view version, std::string_view current);

// What a fetched descriptor means for a build of version `current`.
enum class UpdateVerdict {
    nothing,     // empty, or no version in it: no message, even when asked
    up_to_date,  // a version that is not newer
    newer,       // a newer version: the user is offered it
};
struct UpdateCheck {
    UpdateVerdict verdict = UpdateVerdict::nothing;
    std::string version;  // set unless verdict is nothing
    std::string address;  // the whole trimmed descriptor
};
UpdateCheck judge_descriptor(std::string_view body, std::string_view current);

// The name the installer is saved under: the address's part after its last
// "/" (on Windows also after its last backslash) when that part ends with
// ".exe" exactly, else "talvik_setup.exe". A query part is not removed, so
// "setup.exe?x=1" gets the fallback name.
std::string installer_file_name(std::string_view address, PathStyle style = native_path_style());

// Where the installer's detached signature lies: the download address with
// ".minisig" added to its path, before any query or fragment.
std::string signature_address(std::string_view address);

// The file name that an offered address names: the last part of its path,
// without the query or fragment ("setup_2.3.exe" for ".../setup_2.3.exe?x=1").
// A signature binds the installer to this name, which carries its version.
std::string offered_file_name(std::string_view address);

// Whether the version that decides "newer" (find_version of the whole
// address) is the one its file name carries (find_version of
// offered_file_name). The signature binds the file name only, so a version
// read from a folder or the host ("…/v9.9/setup_1.0.exe") would let a
// signed older installer pass for a newer one.
bool version_is_in_file_name(std::string_view address);

// The value of the "file:" field of a minisign trusted comment (fields
// "name:value" separated by tabs, as minisign writes them:
// "timestamp:1700000000\tfile:setup_2.3.exe\thashed"). Nothing when no
// field, or more than one, names a file.
std::optional<std::string> trusted_comment_file(std::string_view comment);

// Size of the blocks the installer is written in.
inline constexpr std::uint64_t DOWNLOAD_BLOCK_SIZE = 8192;

// The whole percentage that `blocks` blocks of `block_size` bytes make of
// `total_length` (rounded down, exact for any file size; the last block
// counts whole, so it may pass 100). Nothing when the length is 0 or was not
// announced (negative).
std::optional<int> progress_percent(std::uint64_t blocks, std::uint64_t block_size,
                                    std::int64_t total_length);

}  // namespace orvane::online
