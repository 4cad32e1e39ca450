// The detached installer signature and the publisher's key as they arrive:
// the text of a ".minisig" file from the server and the key line of the
// build. Nothing but a signature made with the key over a trusted comment
// that names the offered file may pass.
#include <array>
#include <string>

#include <sodium.h>

#include "fuzz_check.h"
#include "online/service/installer_signature.h"
#include "online/update_rules.h"

using namespace orvane::online;

namespace {

constexpr std::string_view OFFERED = "setup_2.3.exe";

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// A publisher key made once from a fixed seed, and signatures made with it
// the way the signing tool makes them.
struct Publisher {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
    std::array<unsigned char, 8> key_id{1, 2, 3, 4, 5, 6, 7, 8};
    std::string key_line;

    Publisher() {
        FUZZ_CHECK(sodium_init() >= 0);
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());
        std::string raw = "Ed";
        raw.append(key_id.begin(), key_id.end());
        raw.append(pk.begin(), pk.end());
        key_line = base64(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    }

    std::string signature_text(std::string_view comment) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        const std::string_view file = "installer bytes";
        crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(file.data()),
                             file.size(), sk.data());
        std::string raw = "Ed";
        raw.append(key_id.begin(), key_id.end());
        raw.append(sig.begin(), sig.end());
        std::string signed_comment(sig.begin(), sig.end());
        signed_comment += comment;
        std::array<unsigned char, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(signed_comment.data()),
                             signed_comment.size(), sk.data());
        return "untrusted comment: signature from minisign secret key\n" +
               base64(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()) +
               "\ntrusted comment: " + std::string(comment) + "\n" +
               base64(global.data(), global.size()) + "\n";
    }
};

const Publisher& publisher() {
    static const Publisher p;
    return p;
}

bool accepted(std::string_view signature, std::string_view key, std::string_view offered) {
    try {
        check_minisign(signature, key, offered);
        return true;
    } catch (const SignatureError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const Publisher& p = publisher();
    const std::string_view rest = orvane::fuzz::as_text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        // A signature text from a server that holds no secret key.
        FUZZ_CHECK(!accepted(rest, p.key_line, OFFERED));
        break;
    case 1: {
        // A key line against a genuine signature: only the key itself passes.
        const std::string genuine = p.signature_text("timestamp:1\tfile:setup_2.3.exe");
        if (accepted(genuine, rest, OFFERED)) {
            std::string raw(rest.size(), '\0');
            std::size_t length = 0;
            FUZZ_CHECK(sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(),
                                         rest.data(), rest.size(), nullptr, &length, nullptr,
                                         sodium_base64_VARIANT_ORIGINAL) == 0);
            raw.resize(length);
            FUZZ_CHECK(raw.substr(raw.size() - p.pk.size()) ==
                       std::string(p.pk.begin(), p.pk.end()));
        }
        break;
    }
    default: {
        // A genuine signature over a comment of the input's, changed at most
        // in one byte: it binds the file the comment names, and no change to
        // its text passes.
        const std::size_t nul = rest.find('\0');
        const std::string_view comment = rest.substr(0, nul);
        if (comment.find_first_of("\r\n") != std::string_view::npos) return 0;
        const std::string_view tail =
            nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
        const std::string_view offered = tail.size() > 2 ? tail.substr(2) : OFFERED;
        std::string text = p.signature_text(comment);
        const auto named = trusted_comment_file(comment);
        FUZZ_CHECK(accepted(text, p.key_line, offered) == (named && *named == offered));
        if (tail.size() >= 2 && tail[1] != 0) {
            const std::size_t at = static_cast<unsigned char>(tail[0]) % text.size();
            const std::size_t comment_start = text.find("\ntrusted comment: ") + 18;
            if (at >= comment_start && at < comment_start + comment.size()) {
                text[at] = static_cast<char>(text[at] ^ tail[1]);
                FUZZ_CHECK(!accepted(text, p.key_line, offered));
            }
        }
        break;
    }
    }
    return 0;
}
