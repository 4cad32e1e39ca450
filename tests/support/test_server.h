// A real HTTP(S) server on 127.0.0.1 for the tests: https_server.py run as
// a child process, its routes rewritten by the test at any time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace orvane::test {

// One route's reply; the fields are those of https_server.py.
struct Route {
    int status = 200;
    std::string body;  // any bytes
    std::string content_type = "text/plain; charset=utf-8";
    bool send_length = true;              // false: the body ends with the connection
    std::string location;                 // Location header when not empty
    std::vector<std::pair<std::string, std::string>> headers;
    double delay_headers = 0;             // seconds before the status line
    std::size_t stall_at = 0;             // body bytes sent before the stall
    double stall_seconds = 0;             // 0: no stall
    std::optional<std::size_t> cut_after; // body bytes sent before the connection drops
    double trickle_seconds = 0;           // > 0: the body in pieces this far apart
    std::size_t trickle_bytes = 1;        // of this many bytes
    std::string icy_file;                 // ICY mode: MP3 file streamed in a loop
    std::string icy_title;
    int icy_metaint = 8192;
    double icy_rate = 0;                  // audio bytes a second; 0: unpaced
};

struct LoggedRequest {
    std::string path;
    std::map<std::string, std::string> headers;
};

class TestServer {
public:
    enum class Mode { tls, plain, rogue };  // rogue: a certificate no test trusts

    explicit TestServer(Mode mode = Mode::tls);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // "https://127.0.0.1:PORT" ("http://" in plain mode).
    std::string base() const;
    std::string url(const std::string& path) const { return base() + path; }
    int port() const { return port_; }

    // The server goes, cutting every connection, and its port is closed;
    // start() opens it again on the same port, as a restarted server does.
    void stop();
    void start();

    void set_route(const std::string& path, const Route& route);
    // The paths of the requests so far, in order of arrival.
    std::vector<std::string> requests() const;
    std::vector<LoggedRequest> request_log() const;

private:
    void write_routes() const;

    Mode mode_;
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::map<std::string, Route> routes_;
};

// The certificate authority that signed the tls mode's certificate, for
// ORVANE_CA_FILE.
std::string test_ca_file();

}  // namespace orvane::test
