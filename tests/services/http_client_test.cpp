// The HTTP client against a real HTTPS server on 127.0.0.1 with the test
// certificate authority.
#include "online/service/curl_error_text.h"
#include "online/service/http_client.h"

#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::online::download;
using orvane::online::fetch_text;
using orvane::online::FetchError;
using orvane::online::FetchFailure;
using orvane::online::FetchLimits;
using orvane::test::Route;
using orvane::test::ScopedEnv;
using orvane::test::TestServer;
using testing::HasSubstr;

// Drives fetch_text and download against local test servers. A test installs routes that describe
// a reply and how it goes wrong, then checks the body, the callbacks or the FetchError. The
// fixture's helpers turn a fetch into values to compare: fetch_failure gives kind and text,
// fetch_error the text alone, and fetch_blocks what the callbacks received. This function sets the
// stall time and leaves the other limits at their defaults; tests add a deadline, a size cap or a
// cancel token where they need one.
FetchLimits limits(std::chrono::seconds stall) {
    FetchLimits out;
    out.stall = stall;
    return out;
}

// GoogleTest builds a new fixture for each test, so the routes and the request log of one test do
// not reach the next. The helpers are static and take a whole URL, which lets them work with a
// second server as well.
class HttpClientTest : public testing::Test {
protected:
    static Route text(std::string body) {
        Route route;
        route.body = std::move(body);
        return route;
    }

    // The FetchError's description, or "" when the fetch succeeds.
    static std::string fetch_error(const std::string& url, std::chrono::seconds timeout = 5s) {
        return fetch_failure(url, limits(timeout)).second;
    }

    // The kind and the description of the failure, or "" when the fetch
    // succeeds.
    static std::pair<FetchFailure, std::string> fetch_failure(const std::string& url,
                                                              const FetchLimits& with) {
        try {
            fetch_text(url, with);
        } catch (const FetchError& e) {
            // An empty description would look like success to callers that compare with "".
            EXPECT_STRNE(e.what(), "");
            return {e.kind, e.what()};
        }
        // On success the kind is a mere filler; the empty text is what tells success from failure.
        return {FetchFailure::other, ""};
    }

    // The lengths are a list so that no call, a repeated call and a call without a length stay
    // apart: {}, {7, 7} and {nullopt}.
    struct Downloaded {
        std::vector<std::optional<std::uint64_t>> lengths;
        std::string body;
        bool data_before_length = false;
    };
    static Downloaded fetch_blocks(const std::string& url) {
        // If download throws, what was gathered here is lost with the exception. A test that must
        // look at it after a failure calls download itself.
        Downloaded got;
        download(
            url, limits(5s), [&](std::optional<std::uint64_t> n) { got.lengths.push_back(n); },
            [&](std::string_view block) {
                // Set when a block arrives before the length callback has run, which breaks the
                // order download has to keep.
                if (got.lengths.empty()) got.data_before_length = true;
                got.body.append(block);
            });
        return got;
    }

    // Members are built in this order, so the variable names the test authority before the server
    // starts and before a test fetches anything.
    ScopedEnv env{"ORVANE_CA_FILE", orvane::test::test_ca_file()};
    TestServer server;
};

TEST_F(HttpClientTest, FetchesTheBodyAsSentWithAPlainGet) {
    // The CRLF, the lone LF and the non-ASCII letters must come back byte for byte, with no
    // line-end conversion.
    server.set_route("/radios.txt", text("Radio Ñandú:\r\nhttps://x.example/ñ\n"));
    EXPECT_EQ(fetch_text(server.url("/radios.txt"), limits(5s)), "Radio Ñandú:\r\nhttps://x.example/ñ\n");
    const auto log = server.request_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/radios.txt");
    // This header asks a radio server to mix song titles into the stream, which would spoil a
    // plain text body.
    EXPECT_EQ(log[0].headers.count("Icy-MetaData"), 0u);
}

TEST_F(HttpClientTest, StatusOutsideTwoHundredsFails) {
    // With no Location there is nowhere to go, so the 302 is the final reply and has to fail by
    // its status like the others.
    for (const int status : {404, 500, 302, 304}) {  // 302 without Location
        Route route = text("página de error");
        route.status = status;
        server.set_route("/x", route);
        EXPECT_THAT(fetch_error(server.url("/x")), HasSubstr(std::to_string(status))) << status;
    }
    // 204 is within the two hundreds and has no body, so an empty result counts as success.
    Route no_content = text("");
    no_content.status = 204;
    server.set_route("/empty", no_content);
    EXPECT_EQ(fetch_text(server.url("/empty"), limits(5s)), "");
}

TEST_F(HttpClientTest, FollowsRedirectsToTheFinalBody) {
    Route first;
    first.status = 301;
    // One redirect gives a relative address and the next an absolute one, so both forms are
    // followed.
    first.location = "/second";
    first.body = "moved";
    Route second;
    second.status = 302;
    second.location = server.url("/final");
    server.set_route("/first", first);
    server.set_route("/second", second);
    server.set_route("/final", text("destino"));

    EXPECT_EQ(fetch_text(server.url("/first"), limits(5s)), "destino");
    auto got = fetch_blocks(server.url("/first"));
    EXPECT_EQ(got.body, "destino");
    // Just the final reply is announced: 7 bytes for "destino", not the 5 of "moved" from the
    // first redirect.
    EXPECT_EQ(got.lengths, (std::vector<std::optional<std::uint64_t>>{7u}));
    // Two fetches of three hops each make six requests; the second starts again from the first
    // address.
    EXPECT_THAT(server.requests(), testing::ElementsAre("/first", "/second", "/final", "/first",
                                                        "/second", "/final"));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    // "HTTPX" begins with the letters of an allowed scheme, so comparing a prefix would not be
    // enough to refuse it.
    for (const std::string target : {"ftp://127.0.0.1:21/radios.txt", "file:///etc/hostname",
                                     "HTTPX://127.0.0.1/", "dict://127.0.0.1:2628/d:x"}) {
        Route redirect;
        redirect.status = 302;
        redirect.location = target;
        server.set_route("/go", redirect);
        // Each target is tried as a redirect and then as the address asked for, since the rule has
        // to hold at both points.
        EXPECT_NE(fetch_error(server.url("/go")), "") << target;
        EXPECT_NE(fetch_error(target), "") << target;
    }
}

// The time-out is on each wait for data. A stall well past it fails, also
// right after a burst of bytes (which a limit on the average speed would
// still be counting when the stall ends); a reply that takes longer than the
// time-out in all, but never waits that long at once, comes through.
TEST_F(HttpClientTest, AStallLongerThanTheTimeoutFailsShorterWaitsDoNot) {
    const std::string body(4096, 'z');
    // Half the body comes at once, then nothing for 5 s, against a limit of 1 s.
    Route in_body = text(body);
    in_body.stall_at = 2048;
    in_body.stall_seconds = 5;
    Route before_headers = text(body);
    before_headers.delay_headers = 5;
    // Waits 3 s before the headers and 3 s more after byte 2048. That is 6 s in all, over the 5 s
    // limit used below, but neither wait reaches it.
    Route two_waits = text(body);
    two_waits.delay_headers = 3;
    two_waits.stall_at = 2048;
    two_waits.stall_seconds = 3;
    server.set_route("/body", in_body);
    server.set_route("/headers", before_headers);
    server.set_route("/slow", two_waits);

    EXPECT_THAT(fetch_error(server.url("/body"), 1s), HasSubstr("no envió datos en 1 s"));
    EXPECT_THAT(fetch_error(server.url("/headers"), 1s), HasSubstr("no envió datos en 1 s"));
    EXPECT_EQ(fetch_text(server.url("/slow"), limits(5s)), body);
}

TEST_F(HttpClientTest, ABodyShorterThanAnnouncedFails) {
    Route cut = text(std::string(50000, 'a'));
    // The reply announces 50000 bytes and the connection closes after 20000.
    cut.cut_after = 20000;
    server.set_route("/cut", cut);
    EXPECT_NE(fetch_error(server.url("/cut")), "");
    // Blocks already handed to the callback cannot be taken back, so the exception is what tells
    // the caller that they are incomplete.
    EXPECT_THROW(fetch_blocks(server.url("/cut")), FetchError);
}

TEST_F(HttpClientTest, InvalidUtf8FailsTextButNotDownload) {
    // A Latin-1 letter, an overlong slash, an encoded surrogate, and a three-byte character that
    // lacks its last byte. The last one shows up only when the end of the body is checked too.
    for (const std::string bad : {"caf\xe9", "\xc0\xaf", "\xed\xa0\x80", "ok\xe2\x82"}) {
        server.set_route("/bad", text(bad));
        EXPECT_THAT(fetch_error(server.url("/bad")), HasSubstr("UTF-8"));
        // download may carry binary data, so the same bytes pass through unchanged.
        EXPECT_EQ(fetch_blocks(server.url("/bad")).body, bad);
    }
}

TEST_F(HttpClientTest, CertificateMustComeFromTheTrustedAuthority) {
    TestServer rogue(TestServer::Mode::rogue);
    rogue.set_route("/a", text("x"));
    EXPECT_NE(fetch_error(rogue.url("/a")), "");

    // Without the test authority the system's store applies, which does not
    // know it either.
    server.set_route("/a", text("x"));
    // The server is the one that other tests reach without trouble, so the missing authority is
    // what makes this fail. It also needs the variable to be read again for each fetch: a value
    // kept from the fetch above would still trust the server.
    env.set("ORVANE_CA_FILE", std::nullopt);
    EXPECT_NE(fetch_error(server.url("/a")), "");
    env.set("ORVANE_CA_FILE", "");
    EXPECT_NE(fetch_error(server.url("/a")), "");
}

TEST_F(HttpClientTest, PlainHttpWorks) {
    TestServer plain(TestServer::Mode::plain);
    plain.set_route("/n", text("llano"));
    EXPECT_EQ(fetch_text(plain.url("/n"), limits(5s)), "llano");
}

TEST_F(HttpClientTest, AConnectionRefusedFails) {
    // Nothing is expected to listen on this local port, so the system refuses at once and the test
    // does not wait for a time-out.
    EXPECT_NE(fetch_error("https://127.0.0.1:9/radios.txt"), "");
}

TEST_F(HttpClientTest, DownloadAnnouncesTheLengthOnceBeforeTheData) {
    std::string bytes;
    // 7 and 256 share no factor, so the bytes go through all 256 values before they repeat, zero
    // and invalid UTF-8 included. For example, i = 37 gives 259 % 256 = 3.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
    Route with_length;
    with_length.body = bytes;
    with_length.content_type = "application/octet-stream";
    Route without_length = with_length;
    without_length.send_length = false;
    server.set_route("/with", with_length);
    server.set_route("/without", without_length);

    const auto with = fetch_blocks(server.url("/with"));
    EXPECT_EQ(with.lengths, (std::vector<std::optional<std::uint64_t>>{bytes.size()}));
    EXPECT_FALSE(with.data_before_length);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 binary bytes.
    EXPECT_TRUE(with.body == bytes);

    const auto without = fetch_blocks(server.url("/without"));
    // An unknown length is still announced, once and as nullopt, so a caller can do its
    // preparation in the length callback in both cases.
    EXPECT_EQ(without.lengths, (std::vector<std::optional<std::uint64_t>>{std::nullopt}));
    EXPECT_FALSE(without.data_before_length);
    EXPECT_TRUE(without.body == bytes);
}

TEST_F(HttpClientTest, DownloadOfAnErrorReplyDeliversNoData) {
    Route missing = text("no está");
    missing.status = 404;
    server.set_route("/missing", missing);
    Downloaded got;
    EXPECT_THROW(download(
                     server.url("/missing"), limits(5s),
                     [&](std::optional<std::uint64_t> n) { got.lengths.push_back(n); },
                     [&](std::string_view block) { got.body.append(block); }),
                 FetchError);
    // Neither the length nor the text of the error page gets out, so a caller that saves the data
    // cannot take the page for the file.
    EXPECT_TRUE(got.lengths.empty());
    EXPECT_EQ(got.body, "");
}

TEST_F(HttpClientTest, ACallbackFailureStopsTheDownloadUnchanged) {
    server.set_route("/big", text(std::string(200000, 'z')));
    // Derives from nothing, so the check below passes only if the callback's own exception comes
    // out, not one wrapped in a FetchError.
    struct DiskFull {};
    std::size_t calls = 0;
    EXPECT_THROW(download(
                     server.url("/big"), limits(5s), [](std::optional<std::uint64_t>) {},
                     [&](std::string_view) {
                         ++calls;
                         throw DiskFull{};
                     }),
                 DiskFull);
    // After the first throw no further block of the 200000 bytes may be delivered.
    EXPECT_EQ(calls, 1u);
}

// Every kind of failure reads in Spanish, its detail in brackets too: the
// system's reason, the certificate's fault, how much was missing.
TEST_F(HttpClientTest, EachFailureKindHasASpanishDescription) {
    TestServer rogue(TestServer::Mode::rogue);
    rogue.set_route("/a", text("x"));
    Route cut = text(std::string(50000, 'a'));
    cut.cut_after = 20000;
    server.set_route("/cut", cut);
    Route missing = text("no");
    missing.status = 404;
    server.set_route("/missing", missing);
    server.set_route("/latin1", text("caf\xe9"));
    Route stalled = text("abc");
    // Longer than the 1 s limit the loop below uses, so this route times out before its headers.
    stalled.delay_headers = 5;
    server.set_route("/stalled", stalled);
    Route to_ftp;
    to_ftp.status = 302;
    to_ftp.location = "ftp://127.0.0.1:21/x";
    server.set_route("/to-ftp", to_ftp);

    struct Case {
        std::string url;
        FetchFailure kind;
        std::string what;
    };
    // Kind and full text are both compared. The figures follow from the routes: /cut announces
    // 50000 bytes and sends 20000, so 30000 are missing. Names under .invalid are reserved and do
    // not resolve. A forbidden scheme reads the same when asked for directly and when reached by a
    // redirect, while a line break inside the address makes it malformed, a different text under
    // the same kind.
    const std::vector<Case> cases{
        {"https://127.0.0.1:9/x", FetchFailure::no_connection,
         "no se pudo conectar con el servidor (conexión rechazada)"},
        {"https://no-such-host.invalid/x", FetchFailure::no_connection,
         "no se pudo conectar con el servidor (no se encontró el nombre del servidor)"},
        {rogue.url("/a"), FetchFailure::untrusted_certificate,
         "el certificado del servidor no es de confianza (la autoridad que emitió el certificado no "
         "está entre las de confianza)"},
        {server.url("/cut"), FetchFailure::transfer_cut,
         "la transferencia se interrumpió (la conexión se cerró cuando faltaban 30000 bytes por "
         "recibir)"},
        {server.url("/missing"), FetchFailure::http_status,
         "el servidor respondió con el estado HTTP 404"},
        {server.url("/latin1"), FetchFailure::not_utf8, "la respuesta no es texto UTF-8 válido"},
        {server.url("/stalled"), FetchFailure::timed_out, "el servidor no envió datos en 1 s"},
        {server.url("/to-ftp"), FetchFailure::address_not_allowed,
         "la dirección no está permitida (protocolo no admitido)"},
        {"ftp://127.0.0.1:21/x", FetchFailure::address_not_allowed,
         "la dirección no está permitida (protocolo no admitido)"},
        {"2.3\n" + server.url("/x"), FetchFailure::address_not_allowed,
         "la dirección no es válida (la dirección está mal formada)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto [kind, what] = fetch_failure(c.url, limits(1s));
        EXPECT_EQ(kind, c.kind) << what;
        EXPECT_EQ(what, c.what);
    }
}

// Each result code libcurl names has a Spanish text of its own, never
// libcurl's English one; only the codes libcurl itself does not know (or
// no longer uses) fall back to the number.
TEST(CurlErrorText, EveryKnownCodeHasItsOwnSpanishText) {
    // Starts at 1 because code 0 means success; CURL_LAST is the end mark, not an error.
    for (int code = 1; code < CURL_LAST; ++code) {
        const auto rc = static_cast<CURLcode>(code);
        const std::string english = curl_easy_strerror(rc);
        const std::string spanish = orvane::online::curl_code_text(rc);
        SCOPED_TRACE(std::to_string(code) + " " + english);
        EXPECT_NE(spanish, english);
        const bool fallback = spanish == "error de la biblioteca de red " + std::to_string(code);
        const bool unknown_to_curl = english == "Unknown error" || english.find("obsolete") != std::string::npos ||
                                     english.find("Unused") != std::string::npos;
        // Checks both directions: a code that libcurl describes must not fall back to its number,
        // and one it does not describe must. Building with a libcurl that names more codes
        // therefore fails here until they have a Spanish text.
        EXPECT_EQ(fallback, unknown_to_curl) << spanish;
    }
    EXPECT_EQ(orvane::online::tls_verify_text(10), "el certificado ha caducado");
    // A code without a text of its own still shows its number.
    EXPECT_EQ(orvane::online::tls_verify_text(999), "el certificado no superó la comprobación (código 999)");
}

// A server that sends a byte now and then never trips the time-out on a
// single wait; the deadline on the whole fetch ends it all the same.
TEST_F(HttpClientTest, ADeadlineEndsASlowButSteadyReply) {
    Route trickle = text(std::string(100, 't'));
    // 100 bytes at 0.2 s apiece take about 20 s, far past the 2 s deadline, though each wait is
    // well under the 5 s stall limit.
    trickle.trickle_seconds = 0.2;
    server.set_route("/trickle", trickle);
    FetchLimits with = limits(5s);
    with.deadline = 2s;
    const auto [kind, what] = fetch_failure(server.url("/trickle"), with);
    EXPECT_EQ(kind, FetchFailure::timed_out);
    // The kind is the same as for a stall, so the wording alone tells that the whole reply took
    // too long.
    EXPECT_EQ(what, "el servidor no completó la respuesta en 2 s");

    // About 0.5 s in all, so a slow reply that ends before the deadline still succeeds.
    Route fast = text(std::string(5, 't'));
    fast.trickle_seconds = 0.1;
    server.set_route("/fast", fast);
    EXPECT_EQ(fetch_text(server.url("/fast"), with), "ttttt");
}

TEST_F(HttpClientTest, ABodyOverTheCapFails) {
    // One byte over the cap; the /fits route has exactly 1000 bytes and must pass, so the cap
    // itself is allowed.
    Route announced = text(std::string(1001, 'x'));
    Route unannounced = announced;
    // With no length to refuse in advance, the bytes have to be counted as they arrive.
    unannounced.send_length = false;
    server.set_route("/announced", announced);
    server.set_route("/unannounced", unannounced);
    server.set_route("/fits", text(std::string(1000, 'x')));
    FetchLimits with = limits(5s);
    with.max_bytes = 1000;

    for (const char* path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        const auto [kind, what] = fetch_failure(server.url(path), with);
        EXPECT_EQ(kind, FetchFailure::too_large);
        EXPECT_EQ(what, "la respuesta supera el tamaño máximo de 1000 bytes");
    }
    EXPECT_EQ(fetch_text(server.url("/fits"), with).size(), 1000u);

    // An announced length over the cap is refused before any data.
    bool told_length = false;
    EXPECT_THROW(download(
                     server.url("/announced"), with,
                     [&](std::optional<std::uint64_t>) { told_length = true; },
                     [](std::string_view) {}),
                 FetchError);
    // The refusal comes before the length callback, so a caller does not start preparing for a
    // body it will not get.
    EXPECT_FALSE(told_length);
}

TEST_F(HttpClientTest, ACancelStopsAWaitingFetch) {
    Route stalled = text(std::string(4096, 's'));
    stalled.stall_at = 100;
    stalled.stall_seconds = 60;
    server.set_route("/stalled", stalled);
    std::stop_source stop;
    // As long as the server's own stall, so the time-out does not end the fetch ahead of the
    // cancel.
    FetchLimits with = limits(60s);
    with.cancel = stop.get_token();
    // Declared after the stop source it uses, so it is joined before that is destroyed. The fetch
    // itself runs on the test's thread.
    std::jthread canceller([&] {
        // The cancel waits for the request to reach the server and then 300 ms more, so that it
        // falls in the stall after byte 100, when no data comes to wake the client. After 10 s
        // without a request it cancels anyway.
        orvane::test::wait_until([&] { return !server.requests().empty(); }, 10s);
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto [kind, what] = fetch_failure(server.url("/stalled"), with);
    EXPECT_EQ(kind, FetchFailure::cancelled);
    EXPECT_EQ(what, "la transferencia se canceló");
}

TEST_F(HttpClientTest, AnHttpsFetchIsNeverRedirectedToPlainHttp) {
    TestServer plain(TestServer::Mode::plain);
    plain.set_route("/n", text("llano"));
    Route down;
    down.status = 302;
    down.location = plain.url("/n");
    server.set_route("/down", down);
    const auto [kind, what] = fetch_failure(server.url("/down"), limits(5s));
    EXPECT_EQ(kind, FetchFailure::address_not_allowed) << what;
    // An empty request list shows that the redirect was refused before the plain server was asked,
    // not after its reply.
    EXPECT_TRUE(plain.requests().empty());

    // Plain http may still go up to https.
    Route up;
    // The same two servers with the direction reversed: here the redirect has to be followed.
    up.status = 302;
    up.location = server.url("/up");
    plain.set_route("/go", up);
    server.set_route("/up", text("seguro"));
    EXPECT_EQ(fetch_text(plain.url("/go"), limits(5s)), "seguro");
}

}  // namespace
