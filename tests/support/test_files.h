// Helpers shared by the service and window tests: a fresh folder per test,
// whole-file reads and writes, environment variables set for one test, and
// polling a condition from a plain thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The file's bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces the file's content with `bytes`.
void write_file(const std::filesystem::path& path, const std::string& bytes);

// `n` bytes of a fixed pseudo-random sequence, the same on every run.
std::string random_bytes(std::size_t n, std::uint32_t seed);

// Environment variables set (or, with nullopt, removed) while the object
// lives; each one gets back the value it had before the first change.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Polls `done` every `interval` until it holds or `timeout` passes; returns
// whether it holds. For threads without an event loop (window tests run
// theirs with run_until).
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = std::chrono::milliseconds(10));

}  // namespace orvane::test
