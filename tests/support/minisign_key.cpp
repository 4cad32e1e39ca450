/*
 * Drives the minisign command line tool through the shell to make key pairs and signatures, then
 * reads the files it wrote. A failing command is recorded by EXPECT_EQ, which lets the caller run
 * on, so a missing output file shows up as an empty string from read_file.
 */
#include "support/minisign_key.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace orvane::test {

namespace {

void run_quiet(const std::string& command) {
    EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

}  // namespace

MinisignKey MinisignKey::make(const std::filesystem::path& dir, const std::string& name) {
    MinisignKey k;
    k.secret = dir / (name + ".key");
    const std::filesystem::path pub = dir / (name + ".pub");
    run_quiet("minisign -G -f -W -p " + pub.string() + " -s " + k.secret.string());
    std::istringstream lines(read_file(pub));
    // The second getline overwrites this line, so public_line ends up holding only the key itself.
    std::getline(lines, k.public_line);  // untrusted comment
    std::getline(lines, k.public_line);
    return k;
}

std::string MinisignKey::sign(const std::filesystem::path& file, bool legacy,
                              const std::string& trusted_comment) const {
    run_quiet("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + secret.string() + " -m " +
              file.string() + " -x " + file.string() + ".minisig" +
              (trusted_comment.empty() ? "" : " -t '" + trusted_comment + "'"));
    return read_file(file.string() + ".minisig");
}

}  // namespace orvane::test
