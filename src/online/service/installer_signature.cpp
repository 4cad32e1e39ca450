#include "online/service/installer_signature.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <sodium.h>

#include "app/fs_text.h"
#include "online/service/http_client.h"
#include "online/service/installer_trust.h"
#include "online/update_rules.h"
#include "platform/platform.h"

namespace orvane::online {

namespace {

constexpr std::size_t KEY_ID_BYTES = 8;
constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

void ensure_sodium() {
    if (sodium_init() < 0) throw SignatureError("no se pudo iniciar libsodium");
}

std::vector<unsigned char> from_base64(std::string_view text) {
    // An empty line decodes to nothing; libsodium must not see the null
    // buffers an empty vector and view may hold.
    if (text.empty()) return {};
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
    if (lines.size() < 4 || !lines[0].starts_with(UNTRUSTED_PREFIX) ||
        !lines[2].starts_with(TRUSTED_PREFIX)) {
        throw malformed;
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (!lines[i].empty()) throw malformed;
    }
    Signature sig;
    const auto raw = from_base64(lines[1]);
    if (raw.size() != 2 + sig.key_id.size() + sig.signature.size() || raw[0] != 'E' ||
        (raw[1] != 'd' && raw[1] != 'D')) {
        throw malformed;
    }
    sig.prehashed = raw[1] == 'D';
    std::copy_n(raw.begin() + 2, sig.key_id.size(), sig.key_id.begin());
    std::copy_n(raw.begin() + 2 + sig.key_id.size(), sig.signature.size(), sig.signature.begin());
    sig.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    const auto global = from_base64(lines[3]);
    if (global.size() != sig.global_signature.size()) throw malformed;
    std::copy(global.begin(), global.end(), sig.global_signature.begin());
    return sig;
}

std::ifstream open_installer(const std::string& path) {
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw SignatureError("no se pudo abrir el instalador para verificarlo");
    return in;
}

std::array<unsigned char, crypto_generichash_BYTES_MAX> blake2b_of_file(const std::string& path) {
    auto in = open_installer(path);
    crypto_generichash_state state;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<unsigned long long>(in.gcount());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                  got);
    }
    if (!in.eof()) throw SignatureError("no se pudo leer el instalador para verificarlo");
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

std::vector<unsigned char> whole_file(const std::string& path) {
    auto in = open_installer(path);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (in.bad()) throw SignatureError("no se pudo leer el instalador para verificarlo");
    return data;
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw SignatureError("falta la firma del instalador");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw SignatureError("no se pudo leer la firma del instalador");
    return text;
}

}  // namespace

void verify_minisign(const std::string& file_path, std::string_view signature,
                     std::string_view public_key) {
    ensure_sodium();
    const PublicKey key = parse_public_key(public_key);
    const Signature sig = parse_signature(signature);
    if (sig.key_id != key.key_id) {
        throw SignatureError("la firma del instalador es de otra clave que la del editor");
    }

    int rc = 0;
    if (sig.prehashed) {
        const auto hash = blake2b_of_file(file_path);
        rc = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(),
                                         key.key.data());
    } else {
        const auto data = whole_file(file_path);
        rc = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(),
                                         key.key.data());
    }
    if (rc != 0) throw SignatureError("la firma del instalador no es válida");

    // The trusted comment is signed together with the file's signature.
    std::vector<unsigned char> signed_comment(sig.signature.begin(), sig.signature.end());
    signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(),
                          sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), signed_comment.data(),
                                    signed_comment.size(), key.key.data()) != 0) {
        throw SignatureError("el comentario de confianza de la firma no es válido");
    }
}

std::string signature_file_path(const std::string& installer_path) {
    return installer_path + ".minisig";
}

void fetch_installer_signature(const std::string& url, const std::string& installer_path,
                               std::chrono::seconds stall_timeout) {
    const std::string text = fetch_text(signature_address(url), stall_timeout);
    const std::string path = signature_file_path(installer_path);
    std::ofstream out(to_path(path), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw SignatureError("no se pudo guardar la firma del instalador en " + path);
}

void verify_signed_installer(const std::string& installer_path, std::string_view public_key) {
    if (public_key.empty()) {
        throw SignatureError(
            "esta versión del programa no tiene clave para verificar instaladores");
    }
    verify_minisign(installer_path, read_text_file(signature_file_path(installer_path)),
                    public_key);
}

std::shared_ptr<void> verify_installer(const std::string& file_path) {
#if defined(_WIN32) || defined(__APPLE__)
    const std::string publisher(trusted_update_publisher());
    if (publisher.empty()) {
        throw SignatureError(
            "esta versión del programa no tiene editor de confianza para verificar instaladores");
    }
    return platform::verify_code_signature(file_path, publisher);
#else
    verify_signed_installer(file_path, trusted_update_key());
    return nullptr;
#endif
}

}  // namespace orvane::online
