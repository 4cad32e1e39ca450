/*
 * Runs a Python HTTP or HTTPS server as a child process and talks to it through files in a
 * temporary folder. Routes go out as routes.json, the port comes back in a port file, and requests
 * are read from a log. The constructor writes the routes before it starts the process, because
 * their path is on its command line. After stop, start can be called again and asks for the same
 * port, so base() stays the same.
 */
#include "support/test_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string env_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string find_python() {
    std::stringstream path(env_or("PATH", "/usr/bin:/bin"));
    for (std::string dir; std::getline(path, dir, ':');) {
        // An empty PATH entry means the current directory, as it does for a shell.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / "python3";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    throw std::runtime_error("python3 not found in PATH");
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;  // UTF-8 passes through
        }
    }
    return out + "\"";
}

std::string base64(const std::string& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size, since size - 2 would wrap round for inputs shorter than two bytes.
    // Each three bytes form a 24-bit number that is cut into four six-bit digits, so "Man" gives
    // "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    // One byte left gives two digits and two pads: "M" is 0x4d, its digits are 19 and 16, and the
    // result is "TQ==". Two bytes left give three digits and one pad, so "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string route_json(const Route& r) {
    std::ostringstream out;
    // A global locale with digit grouping would print 1000000 as 1,000,000 and break the JSON.
    out.imbue(std::locale::classic());
    // The body goes as base64 because it may hold bytes that are not valid text in JSON.
    out << "{\"status\": " << r.status << ", \"body_b64\": " << json_string(base64(r.body))
        << ", \"content_type\": " << json_string(r.content_type)
        << ", \"send_length\": " << (r.send_length ? "true" : "false")
        << ", \"location\": " << json_string(r.location)
        << ", \"delay_headers\": " << r.delay_headers << ", \"stall_at\": " << r.stall_at
        << ", \"stall_seconds\": " << r.stall_seconds << ", \"icy_file\": " << json_string(r.icy_file)
        << ", \"icy_title\": " << json_string(r.icy_title) << ", \"icy_metaint\": " << r.icy_metaint
        << ", \"icy_rate\": " << r.icy_rate << ", \"trickle_seconds\": " << r.trickle_seconds
        << ", \"trickle_bytes\": " << r.trickle_bytes;
    // An unset cut_after leaves the key out altogether, which keeps it distinct from a cut after 0
    // bytes.
    if (r.cut_after) out << ", \"cut_after\": " << *r.cut_after;
    out << ", \"headers\": {";
    for (std::size_t i = 0; i < r.headers.size(); ++i) {
        out << (i ? ", " : "") << json_string(r.headers[i].first) << ": "
            << json_string(r.headers[i].second);
    }
    out << "}}";
    return out.str();
}

}  // namespace

TestServer::TestServer(Mode mode) : mode_(mode) {
    write_routes();
    start();
}

// Does nothing while a server is running; otherwise returns once the port file exists, or throws.
// Call it from a thread that outlives the server, because the parent-death signal is sent when the
// forking thread ends.
void TestServer::start() {
    if (pid_ > 0) return;

    const std::string script = env_or("ORVANE_TEST_SUPPORT", "tests/support") + "/https_server.py";
    const std::string python = find_python();
    const std::string routes = dir_.str() + "/routes.json";
    const std::string log = dir_.str() + "/requests.log";
    const std::string port_file = dir_.str() + "/port";
    const std::string err_file = dir_.str() + "/server.err";
    const std::string ca_dir = env_or("ORVANE_TEST_DATA", "test-data") + "/ca";
    const char* mode_name = mode_ == Mode::plain ? "plain" : mode_ == Mode::rogue ? "rogue" : "tls";
    // The array only points into the strings around it, so they must live until execv. It is built
    // before the fork, which leaves the child little to do besides system calls.
    std::vector<const char*> argv = {python.c_str(), script.c_str(), "--routes", routes.c_str(),
                                     "--log", log.c_str(), "--port-file", port_file.c_str(),
                                     "--mode", mode_name, "--ca-dir", ca_dir.c_str(), nullptr};
    // Again on the port it had: the same address reaches it.
    const std::string port_text = std::to_string(port_);
    if (port_ != 0) {
        // Takes off the closing nullptr that execv needs, and puts it back after the added option.
        argv.pop_back();
        argv.insert(argv.end(), {"--port", port_text.c_str(), nullptr});
    }
    std::error_code ignored;
    // A port file from an earlier run would end the wait below at once, before the new server
    // listens.
    fs::remove(port_file, ignored);

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Dies with the test, even when the test crashes, and holds none of
        // the test's output pipes, so the test runner never waits for it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        const int null_fd = ::open("/dev/null", O_RDWR);
        const int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(err_fd >= 0 ? err_fd : null_fd, 2);
        ::execv(python.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }

    const bool listening = wait_until(
        [&] {
            int status = 0;
            // WNOHANG returns 0 while the server runs. Once it has exited, this call reaps it, so
            // pid_ is cleared to keep stop() from signalling a pid that may belong to another
            // process. A failed execv ends up here too, with status 127.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("test server exited: " + read_file(err_file));
            }
            return fs::exists(port_file);
        },
        std::chrono::seconds(20), std::chrono::milliseconds(20));
    if (!listening) throw std::runtime_error("test server did not start: " + read_file(err_file));
    port_ = std::stoi(read_file(port_file));
}

TestServer::~TestServer() { stop(); }

void TestServer::stop() {
    // Reaping leaves no zombie, and the reset pid_ makes a second stop harmless. port_ is kept for
    // the next start.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string TestServer::base() const {
    return std::string(mode_ == Mode::plain ? "http" : "https") + "://127.0.0.1:" +
           std::to_string(port_);
}

void TestServer::set_route(const std::string& path, const Route& route) {
    // A route already set for this path is replaced, and the whole table is written out again.
    routes_[path] = route;
    write_routes();
}

void TestServer::write_routes() const {
    std::string json = "{";
    bool first = true;
    for (const auto& [path, route] : routes_) {
        json += (first ? "" : ",\n ") + json_string(path) + ": " + route_json(route);
        first = false;
    }
    json += "}\n";
    // Written aside and renamed, so the server never reads half a file.
    const fs::path tmp = dir_.path() / "routes.json.tmp";
    {
        // The stream closes at the end of this block, so its buffer is flushed before the rename.
        // The temporary file is in the same folder because a rename is atomic only within one file
        // system.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << json;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, dir_.path() / "routes.json");
}

std::vector<LoggedRequest> TestServer::request_log() const {
    std::vector<LoggedRequest> log;
    std::istringstream in(read_file(dir_.path() / "requests.log"));
    // Holds the block being read: the first line is the path, "name: value" lines follow, and an
    // empty line completes it.
    std::optional<LoggedRequest> current;
    for (std::string line; std::getline(in, line);) {
        if (!current) {
            current = LoggedRequest{line, {}};
        } else if (line.empty()) {
            log.push_back(std::move(*current));
            current.reset();
        } else if (const auto colon = line.find(": "); colon != std::string::npos) {
            // Splits at the first ": ", so a value may contain more of them. A repeated header
            // keeps its last value.
            current->headers[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return log;  // a block still being written is left out
}

std::vector<std::string> TestServer::requests() const {
    std::vector<std::string> paths;
    for (const auto& request : request_log()) paths.push_back(request.path);
    return paths;
}

std::string test_ca_file() { return env_or("ORVANE_TEST_DATA", "test-data") + "/ca/ca.pem"; }

}  // namespace orvane::test
