// A minisign key pair made with the minisign tool for the test run, to sign
// installers the way their publisher does.
#pragma once

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace orvane::test {

struct MinisignKey {
    std::filesystem::path secret;
    std::string public_line;  // the base64 line of the public key file

    // Makes `name`.key and `name`.pub in `dir`; a failure of the tool fails
    // the running test.
    static MinisignKey make(const std::filesystem::path& dir, const std::string& name);

    // Signs `file` into `file`.minisig and returns that signature; `legacy`
    // gives the plain Ed25519 form instead of the prehashed one. The trusted
    // comment is minisign's own (it names the file) unless one is given.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trusted_comment = "") const;
};

// The publisher's key pair and a stranger's, in a folder of their own.
struct MinisignKeys {
    TempDir dir;
    MinisignKey publisher = MinisignKey::make(dir.path(), "publisher");
    MinisignKey stranger = MinisignKey::make(dir.path(), "stranger");
};

}  // namespace orvane::test
