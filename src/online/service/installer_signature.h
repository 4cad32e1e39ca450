// Checking a downloaded installer before anything runs it. On every system
// the installer comes with a detached minisign signature, fetched and
// checked before the installer itself, whose trusted comment names the file
// (and so the version) it was made for; Windows and macOS also check their
// own code signature of the publisher (platform.h), which binds no version.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "online/service/http_client.h"
#include "online/service/installer_download.h"

namespace orvane::online {

// An installer that must not be run; what() is the reason.
struct SignatureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when this build holds a publisher identity to check installers
// against (installer_trust.h). A build without one never offers a download,
// since no installer could ever be started.
bool can_verify_installers();

// A minisign signature whose form, key and trusted comment have been
// checked; what is left is to check the installer's bytes against it.
struct CheckedSignature {
    bool prehashed = false;
    std::array<unsigned char, 64> signature{};
    std::array<unsigned char, 32> public_key{};
};

// Checks a minisign signature (the whole text of a ".minisig" file) against
// a minisign public key (its base64 line) before any installer byte is
// fetched: its form, its key identifier, the global signature over its
// trusted comment, and that comment's "file:" field, which must be
// `offered_name` (offered_file_name of the address offered), so that a
// validly signed installer of another version cannot pass for this one.
// Both the plain Ed25519 form ("Ed") and the BLAKE2b-prehashed one ("ED")
// are accepted. Throws SignatureError with the reason.
CheckedSignature check_minisign(std::string_view signature, std::string_view public_key,
                                std::string_view offered_name);

// Checks the bytes of `file` (read through the handle it holds) against
// `signature`. Throws SignatureError with the reason.
void verify_minisign(const InstallerFile& file, const CheckedSignature& signature);

// Fetches the detached signature of the installer offered at `url`
// (signature_address) and checks it with check_minisign against
// `public_key` and the address's file name. Throws FetchError or
// SignatureError. `fetch` does the transfer.
CheckedSignature fetch_installer_signature(const std::string& url, std::string_view public_key,
                                           const FetchLimits& limits,
                                           const TextFetch& fetch = fetch_text);

// A downloaded installer waiting to be checked and started.
struct PendingInstaller {
    std::unique_ptr<InstallerFile> file;
    std::optional<CheckedSignature> signature;
};

// Checks the pending installer against the publisher this build trusts: its
// bytes against the signature checked before the download, and on Windows
// and macOS first the system's code-signature check of its file, which
// then holds it. Throws
// SignatureError (or the platform's SystemError) with the reason. Keep the
// result until the installer has been started: on Windows it holds the file
// against writers.
std::shared_ptr<void> verify_installer(const PendingInstaller& installer);

}  // namespace orvane::online
