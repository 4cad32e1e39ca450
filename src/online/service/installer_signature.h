// Checking a downloaded installer before anything runs it. Linux has no
// system facility for signed executables, so there the installer comes with
// a detached minisign signature; Windows and macOS use their own code
// signatures (platform.h).
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane::online {

// An installer that must not be run; what() is the reason.
struct SignatureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool USES_DETACHED_SIGNATURE = false;
#else
inline constexpr bool USES_DETACHED_SIGNATURE = true;
#endif

// Checks `file_path` against a minisign signature (the whole text of a
// ".minisig" file) and a minisign public key (its base64 line). Both the
// plain Ed25519 form ("Ed") and the BLAKE2b-prehashed one ("ED") are
// accepted; the trusted comment's global signature must hold as well.
// Throws SignatureError with the reason.
void verify_minisign(const std::string& file_path, std::string_view signature,
                     std::string_view public_key);

// Where the detached signature of a downloaded installer is kept: beside it,
// with ".minisig" added to its name.
std::string signature_file_path(const std::string& installer_path);

// Fetches the detached signature of the installer downloaded from `url`
// (signature_address) and keeps it at signature_file_path(installer_path).
// Throws FetchError, or SignatureError when it cannot be written.
void fetch_installer_signature(const std::string& url, const std::string& installer_path,
                               std::chrono::seconds stall_timeout);

// Checks an installer against its kept detached signature and `public_key`.
// An empty key rejects it. Throws SignatureError with the reason.
void verify_signed_installer(const std::string& installer_path, std::string_view public_key);

// Checks the installer at `file_path` against the publisher this build
// trusts (installer_trust.h): on Linux its kept detached signature, on
// Windows and macOS the system's code-signature check. A build without a
// trusted publisher rejects every installer. Throws SignatureError (or the
// platform's SystemError) with the reason. Keep the result until the
// installer has been started: on Windows it holds the file against writers.
std::shared_ptr<void> verify_installer(const std::string& file_path);

}  // namespace orvane::online
