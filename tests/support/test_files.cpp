/*
 * Implements the file, environment and polling helpers of the tests. TempDir and ScopedEnv undo
 * their effects in their destructors, while the free functions keep no state.
 */
#include "support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvane::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("orvane-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // A test may have taken away the folder's write or search bits.
    std::error_code ec;
    // Both calls take an error code, so a failed cleanup doesn't throw out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    // The standard fixes the mt19937 sequence, and each byte is the low eight bits of one output,
    // so a seed gives the same bytes everywhere.
    for (auto& c : out) c = static_cast<char>(gen());
    return out;
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
    bool seen = false;
    // Only the first change of a name saves its value: with "a" outside, setting "b" and then "c"
    // still restores "a".
    for (const auto& [saved, _] : saved_) seen = seen || saved == name;
    if (!seen) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    const int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    if (rc != 0) throw std::runtime_error("cannot set " + name);
}

ScopedEnv::~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is checked at least once even with a zero
    // timeout, and once more after the last sleep. An exception from it passes through to the
    // caller.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

}  // namespace orvane::test
