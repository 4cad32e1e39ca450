/*
 * Checks an installer against a detached signature in minisign's format, with libsodium, in two
 * stages. The signature's text is fetched, parsed and checked against the key and the offered file
 * name, which needs no installer and yields a CheckedSignature; later the downloaded bytes are
 * checked against that value. On Windows and macOS the system's code signature check runs before
 * the bytes are read, and what it returns is handed on to the caller, who must hold it until the
 * installer has been started.
 */
#include "online/service/installer_signature.h"

#include <array>
#include <cstdint>
#include <vector>

#include <sodium.h>

#include "online/service/http_client.h"
#include "online/service/installer_trust.h"
#include "online/update_rules.h"
#include "platform/platform.h"

namespace orvane::online {

namespace {

constexpr std::size_t KEY_ID_BYTES = 8;
// The trailing space belongs to the prefix: what follows it is the comment exactly as signed.
constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// sodium_init returns 1 when the library is already set up, so calling this before each use is
// fine and only a negative result is a failure.
void ensure_sodium() {
    if (sodium_init() < 0) throw SignatureError("no se pudo iniciar libsodium");
}

// Bad input also gives an empty result; callers notice it because they compare the decoded size
// with the one they need.
std::vector<unsigned char> from_base64(std::string_view text) {
    // An empty line decodes to nothing; libsodium must not see the null
    // buffers an empty vector and view may hold.
    if (text.empty()) return {};
    // Base64 turns 4 characters into at most 3 bytes, so the text's own length is always room
    // enough. With no end pointer passed, libsodium also refuses text that has anything left over
    // after the encoded part.
    std::vector<unsigned char> out(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return {};
    }
    out.resize(length);
    return out;
}

struct PublicKey {
    std::array<unsigned char, KEY_ID_BYTES> key_id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

// The decoded key is 2 bytes of algorithm, 8 of key id and 32 of Ed25519 key: 42 bytes, or 56
// base64 characters. The size is compared first, so the two algorithm bytes exist when they are
// read.
PublicKey parse_public_key(std::string_view text) {
    const auto raw = from_base64(text);
    PublicKey key;
    if (raw.size() != 2 + key.key_id.size() + key.key.size() || raw[0] != 'E' || raw[1] != 'd') {
        throw SignatureError("la clave pública de las actualizaciones no es válida");
    }
    std::copy_n(raw.begin() + 2, key.key_id.size(), key.key_id.begin());
    std::copy_n(raw.begin() + 2 + key.key_id.size(), key.key.size(), key.key.begin());
    return key;
}

struct Signature {
    bool prehashed = false;
    std::array<unsigned char, KEY_ID_BYTES> key_id{};
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

// The lines are views into the text, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

Signature parse_signature(std::string_view text) {
    const SignatureError malformed("la firma del instalador no tiene el formato de minisign");
    const auto lines = split_lines(text);
    // Four lines are required: untrusted comment, signature, trusted comment, global signature.
    // The count is tested first, so the indexing below stays in range.
    if (lines.size() < 4 || !lines[0].starts_with(UNTRUSTED_PREFIX) ||
        !lines[2].starts_with(TRUSTED_PREFIX)) {
        throw malformed;
    }
    // Blank lines at the end are tolerated; any other text there makes the signature malformed.
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (!lines[i].empty()) throw malformed;
    }
    Signature sig;
    const auto raw = from_base64(lines[1]);
    // 2 + 8 + 64 = 74 bytes are expected. The second byte selects what was signed: "d" the file
    // itself, "D" its hash.
    if (raw.size() != 2 + sig.key_id.size() + sig.signature.size() || raw[0] != 'E' ||
        (raw[1] != 'd' && raw[1] != 'D')) {
        throw malformed;
    }
    sig.prehashed = raw[1] == 'D';
    std::copy_n(raw.begin() + 2, sig.key_id.size(), sig.key_id.begin());
    std::copy_n(raw.begin() + 2 + sig.key_id.size(), sig.signature.size(), sig.signature.begin());
    sig.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    const auto global = from_base64(lines[3]);
    // Also catches a line that is not base64, since that decodes to nothing.
    if (global.size() != sig.global_signature.size()) throw malformed;
    std::copy(global.begin(), global.end(), sig.global_signature.begin());
    return sig;
}

// The bytes minisign signs: the whole file, or its BLAKE2b-512 hash.
std::vector<unsigned char> signed_bytes(const InstallerFile& file, bool prehashed) {
    std::vector<unsigned char> data;
    crypto_generichash_state state;
    // With a hash the file passes through the state piece by piece and is never held whole;
    // without one, all of it is collected in memory.
    if (prehashed) crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    try {
        file.read_all([&](std::string_view block) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
            if (prehashed) {
                crypto_generichash_update(&state, bytes, block.size());
            } else {
                data.insert(data.end(), bytes, bytes + block.size());
            }
        });
    } catch (const std::exception& e) {
        throw SignatureError(std::string("no se pudo leer el instalador para verificarlo: ") +
                             e.what());
    }
    if (prehashed) {
        // This must be the length given when the hash was started, because BLAKE2b mixes the
        // output length into its initial state.
        data.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash_final(&state, data.data(), data.size());
    }
    return data;
}

}  // namespace

// Answers from the build's own settings, without fetching anything: a publisher is needed on
// Windows and macOS, and on every system a key that parses. A SignatureError becomes false here.
bool can_verify_installers() {
#if defined(_WIN32) || defined(__APPLE__)
    if (trusted_update_publisher().empty()) return false;
#endif
    const std::string_view key = trusted_update_key();
    if (key.empty()) return false;
    try {
        ensure_sodium();
        parse_public_key(key);
        return true;
    } catch (const SignatureError&) {
        return false;
    }
}

// Does all the checks that need no installer. The file's own signature is only carried along in
// the result, still to be compared with the bytes by verify_minisign.
CheckedSignature check_minisign(std::string_view signature, std::string_view public_key,
                                std::string_view offered_name) {
    ensure_sodium();
    const PublicKey key = parse_public_key(public_key);
    const Signature sig = parse_signature(signature);
    // The id is only a label that gives a clearer message for a foreign key; the proof is the
    // verification below.
    if (sig.key_id != key.key_id) {
        throw SignatureError("la firma del instalador es de otra clave que la del editor");
    }
    // The trusted comment is signed together with the file's signature.
    std::vector<unsigned char> signed_comment(sig.signature.begin(), sig.signature.end());
    signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(),
                          sig.trusted_comment.end());
    // The signed message is the 64 signature bytes followed by the comment, so a comment cannot be
    // moved to another file's signature.
    if (crypto_sign_verify_detached(sig.global_signature.data(), signed_comment.data(),
                                    signed_comment.size(), key.key.data()) != 0) {
        throw SignatureError("el comentario de confianza de la firma no es válido");
    }
    // The name is read only now that the comment is proven. The untrusted comment is covered by no
    // signature, and nothing beyond its prefix is looked at.
    const auto file = trusted_comment_file(sig.trusted_comment);
    if (!file) {
        throw SignatureError("la firma del instalador no nombra el archivo ofrecido (" +
                             std::string(offered_name) + ")");
    }
    // Without this, a genuine signature of a different installer by the same key would pass this
    // stage.
    if (*file != offered_name) {
        throw SignatureError("la firma del instalador es de otro archivo (" + *file +
                             ") que el ofrecido (" + std::string(offered_name) + ")");
    }
    CheckedSignature checked;
    // verify_minisign hands these arrays to libsodium as bare pointers, so their sizes must match
    // what it reads.
    static_assert(sizeof checked.signature == crypto_sign_BYTES);
    static_assert(sizeof checked.public_key == crypto_sign_PUBLICKEYBYTES);
    checked.prehashed = sig.prehashed;
    checked.signature = sig.signature;
    // The key travels with the signature, so the second stage uses the very key that passed the
    // first.
    checked.public_key = key.key;
    return checked;
}

void verify_minisign(const InstallerFile& file, const CheckedSignature& signature) {
    ensure_sodium();
    const auto data = signed_bytes(file, signature.prehashed);
    if (crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(),
                                    signature.public_key.data()) != 0) {
        throw SignatureError("la firma del instalador no es válida");
    }
}

CheckedSignature fetch_installer_signature(const std::string& url, std::string_view public_key,
                                           const FetchLimits& limits,
                                           const TextFetch& fetch) {
    // Refused before any fetch, since no reply could be verified without a key.
    if (public_key.empty()) {
        throw SignatureError(
            "esta versión del programa no tiene clave para verificar instaladores");
    }
    std::string text;
    try {
        text = fetch(signature_address(url), limits);
    } catch (const FetchError& e) {
        // A cancel passes through unchanged; other failures keep their kind and only gain context
        // in the message, so callers can still tell them apart.
        if (e.kind == FetchFailure::cancelled) throw;
        throw FetchError(e.kind,
                         std::string("no se pudo descargar la firma del instalador: ") + e.what());
    }
    return check_minisign(text, public_key, offered_file_name(url));
}

// The order matters: take the system's hold, compare the bytes, then confirm the path. The result
// is null on systems other than Windows and macOS.
std::shared_ptr<void> verify_installer(const PendingInstaller& installer) {
    if (!installer.file) throw SignatureError("no hay instalador que verificar");
    if (!installer.signature) throw SignatureError("falta la firma del instalador");
    std::shared_ptr<void> hold;
#if defined(_WIN32) || defined(__APPLE__)
    const std::string publisher(trusted_update_publisher());
    if (publisher.empty()) {
        throw SignatureError(
            "esta versión del programa no tiene editor de confianza para verificar instaladores");
    }
    // The system's check holds the file against writers from here on, so
    // the bytes compared with the signature below are those that run.
    hold = platform::verify_code_signature(installer.file->path(), publisher);
#endif
    verify_minisign(*installer.file, *installer.signature);
    // The opener is given the path: it must still lead to the bytes checked.
    try {
        installer.file->check_still_in_place();
    } catch (const std::runtime_error& e) {
        // Rethrown as SignatureError, so that a replaced file is reported like any other failed
        // check.
        throw SignatureError(e.what());
    }
    return hold;
}

}  // namespace orvane::online
