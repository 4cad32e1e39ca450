#include "online/service/http_client.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <curl/curl.h>

#include "app/ascii_case.h"
#include "app/utf8.h"
#include "online/service/curl_error_text.h"
#include "platform/platform.h"

// Connection and request callbacks that the stall watch below relies on.
#if LIBCURL_VERSION_NUM < 0x075000
#error "libcurl 7.80 or later is needed (CURLOPT_PREREQFUNCTION)"
#endif

namespace orvane::online {

namespace {

// libcurl's global state is set up once, by the first fetch of the run, on
// whichever thread makes it; a function-local static makes that race-free.
void ensure_curl_global() {
    struct Global {
        CURLcode rc;
        Global() : rc(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    };
    static const Global global;
    if (global.rc != CURLE_OK) {
        throw FetchError(FetchFailure::other,
                         std::string("no se pudo iniciar libcurl: ") + curl_code_text(global.rc));
    }
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

template <typename T>
void set(CURL* handle, CURLoption option, T value) {
    const CURLcode rc = curl_easy_setopt(handle, option, value);
    if (rc != CURLE_OK) {
        throw FetchError(FetchFailure::other,
                         std::string("no se pudo preparar la petición: ") + curl_code_text(rc));
    }
}

bool is_success(long status) { return status >= 200 && status <= 299; }

FetchError status_error(long code) {
    return FetchError(FetchFailure::http_status,
                      "el servidor respondió con el estado HTTP " + std::to_string(code));
}

FetchError too_large_error(std::uint64_t max_bytes) {
    return FetchError(FetchFailure::too_large, "la respuesta supera el tamaño máximo de " +
                                                   std::to_string(max_bytes) + " bytes");
}

// A failed transfer as a Spanish description of its kind, with its detail
// after it: the system's reason, the certificate's fault, the missing part.
FetchError transfer_error(CURL* handle, CURLcode rc) {
    FetchFailure kind = FetchFailure::other;
    const char* text = "falló la transferencia";
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            kind = FetchFailure::no_connection;
            text = "no se pudo conectar con el servidor";
            break;
        case CURLE_SSL_CONNECT_ERROR:
            kind = FetchFailure::no_connection;
            text = "no se pudo establecer una conexión segura con el servidor";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            kind = FetchFailure::timed_out;
            text = "se agotó el tiempo de espera del servidor";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            kind = FetchFailure::untrusted_certificate;
            text = "el certificado del servidor no es de confianza";
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
            kind = FetchFailure::transfer_cut;
            text = "la transferencia se interrumpió";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            kind = FetchFailure::address_not_allowed;
            text = "la dirección no está permitida";
            break;
        case CURLE_URL_MALFORMAT:
            kind = FetchFailure::address_not_allowed;
            text = "la dirección no es válida";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            text = "el servidor redirigió la petición demasiadas veces";
            break;
        default:
            break;
    }
    return FetchError(kind, std::string(text) + " (" + transfer_detail(handle, rc) + ")");
}

// The time-out on each wait for data: from the moment a request goes out,
// and again from each arrival of reply bytes, the next bytes must come
// within the limit. Connecting has its own limit (CURLOPT_CONNECTTIMEOUT)
// and is not watched here. libcurl's low-speed limit cannot stand in for
// this: it averages the speed over several seconds, so the bytes that came
// just before a stall keep it from firing for seconds past the limit.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallWatch(std::chrono::seconds limit) : limit_(limit) {}

    void connecting() { waiting_ = false; }
    void activity() {
        waiting_ = true;
        last_ = Clock::now();
    }
    bool stalled() const { return waiting_ && Clock::now() - last_ > limit_; }
    std::chrono::seconds limit() const { return limit_; }

private:
    std::chrono::seconds limit_;
    bool waiting_ = false;
    Clock::time_point last_;
};

// The limit on the whole fetch: a server that sends a byte now and then
// never trips the stall watch, but it cannot hold a small text for long.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds limit) : limit_(limit), start_(Clock::now()) {}

    bool passed() const { return limit_.count() > 0 && Clock::now() - start_ >= limit_; }
    std::string describe() const {
        const auto ms = limit_.count();
        const std::string amount = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s"
                                                  : std::to_string(ms) + " ms";
        return "el servidor no completó la respuesta en " + amount;
    }

private:
    std::chrono::milliseconds limit_;
    Clock::time_point start_;
};

// One transfer's state, shared with libcurl's callbacks. Headers of interim
// replies (1xx) and of followed redirects are skipped, so the callers see
// the final reply only.
struct Transfer {
    explicit Transfer(const FetchLimits& fetch_limits)
        : limits(fetch_limits), watch(fetch_limits.stall), deadline(fetch_limits.deadline) {}

    CURL* handle = nullptr;
    const std::function<void(std::optional<std::uint64_t>)>* on_length = nullptr;
    const std::function<void(std::string_view)>* on_data = nullptr;
    bool block_has_location = false;
    bool in_final_body = false;
    const FetchLimits& limits;
    StallWatch watch;
    Deadline deadline;
    std::uint64_t received = 0;
    std::exception_ptr failure;

    template <typename Error>
    void fail(Error error) {
        failure = std::make_exception_ptr(std::move(error));
    }

    // The limits that hold at any moment; false (with the failure kept)
    // stops the transfer.
    bool within_limits() {
        if (limits.cancel.stop_requested()) {
            fail(FetchError(FetchFailure::cancelled, "la transferencia se canceló"));
        } else if (deadline.passed()) {
            fail(FetchError(FetchFailure::timed_out, deadline.describe()));
        } else if (watch.stalled()) {
            fail(FetchError(FetchFailure::timed_out, "el servidor no envió datos en " +
                                                         std::to_string(watch.limit().count()) +
                                                         " s"));
        } else {
            return true;
        }
        return false;
    }

    long status() const {
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // Returns false to stop the transfer.
    bool header_line(std::string_view line) {
        if (line != "\r\n" && line != "\n") {
            if (starts_with_ascii_nocase(line, "location:")) block_has_location = true;
            return true;
        }
        const long code = status();
        const bool redirect = code >= 300 && code <= 399 && block_has_location;
        block_has_location = false;
        if (code < 200 || redirect) return true;
        if (!is_success(code)) {
            fail(status_error(code));
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (limits.max_bytes != 0 && length >= 0 &&
            static_cast<std::uint64_t>(length) > limits.max_bytes) {
            fail(too_large_error(limits.max_bytes));
            return false;
        }
        in_final_body = true;
        (*on_length)(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                 : std::nullopt);
        return true;
    }

    static int on_socket(void* self, curl_socket_t, curlsocktype purpose) {
        if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Transfer*>(self)->watch.connecting();
        return CURL_SOCKOPT_OK;
    }

    static int on_request(void* self, char*, char*, int, int) {
        static_cast<Transfer*>(self)->watch.activity();
        return CURL_PREREQFUNC_OK;
    }

    // libcurl calls this at least about once a second, data or not.
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(self)->within_limits() ? 0 : 1;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        transfer->watch.activity();
        try {
            return transfer->header_line(std::string_view(data, size * count)) ? size * count : 0;
        } catch (...) {
            transfer->failure = std::current_exception();
            return 0;
        }
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        transfer->watch.activity();
        if (!transfer->in_final_body) return size * count;
        if (!transfer->within_limits()) return 0;
        transfer->received += size * count;
        if (transfer->limits.max_bytes != 0 && transfer->received > transfer->limits.max_bytes) {
            transfer->fail(too_large_error(transfer->limits.max_bytes));
            return 0;
        }
        try {
            (*transfer->on_data)(std::string_view(data, size * count));
            return size * count;
        } catch (...) {
            transfer->failure = std::current_exception();
            return 0;
        }
    }
};

void configure(CURL* handle, const std::string& url, const FetchLimits& limits) {
    set(handle, CURLOPT_URL, url.c_str());
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_FOLLOWLOCATION, 1L);
    set(handle, CURLOPT_MAXREDIRS, 20L);
    // Once on https, a redirect may not drop to plain http, where anyone on
    // the way could answer in the server's name.
    const bool secure = starts_with_ascii_nocase(url, "https://");
#if LIBCURL_VERSION_NUM >= 0x075500
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
    set(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(handle, CURLOPT_REDIR_PROTOCOLS,
        static_cast<long>(secure ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const auto ca_file = platform::get_env("ORVANE_CA_FILE");
    if (ca_file && !ca_file->empty()) {
        // The bundle replaces the system's store rather than adding to it.
        set(handle, CURLOPT_CAINFO, ca_file->c_str());
        // A TLS library without a certificate folder (Schannel) has none
        // to clear, and says so; the bundle alone is trusted either way.
        const CURLcode rc =
            curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        if (rc != CURLE_OK && rc != CURLE_NOT_BUILT_IN) {
            throw FetchError(FetchFailure::other,
                             std::string("no se pudo preparar la petición: ") + curl_code_text(rc));
        }
    } else {
#ifdef _WIN32
        set(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    }
    set(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.stall.count()));
}

}  // namespace

void download(const std::string& url, const FetchLimits& limits,
              const std::function<void(std::optional<std::uint64_t>)>& on_length,
              const std::function<void(std::string_view)>& on_data) {
    ensure_curl_global();
    Easy easy(curl_easy_init());
    if (!easy) throw FetchError(FetchFailure::other, "no se pudo crear la petición HTTP");
    CURL* handle = easy.get();

    Transfer transfer(limits);
    transfer.handle = handle;
    transfer.on_length = &on_length;
    transfer.on_data = &on_data;

    configure(handle, url, limits);
    set(handle, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    set(handle, CURLOPT_HEADERDATA, &transfer);
    set(handle, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    set(handle, CURLOPT_WRITEDATA, &transfer);
    set(handle, CURLOPT_SOCKOPTFUNCTION, &Transfer::on_socket);
    set(handle, CURLOPT_SOCKOPTDATA, &transfer);
    set(handle, CURLOPT_PREREQFUNCTION, &Transfer::on_request);
    set(handle, CURLOPT_PREREQDATA, &transfer);
    set(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    set(handle, CURLOPT_XFERINFODATA, &transfer);
    set(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(handle);
    if (transfer.failure) std::rethrow_exception(transfer.failure);
    if (rc != CURLE_OK) {
        // A stop asked for while libcurl was between callbacks.
        if (limits.cancel.stop_requested()) {
            throw FetchError(FetchFailure::cancelled, "la transferencia se canceló");
        }
        throw transfer_error(handle, rc);
    }
    const long code = transfer.status();
    if (!transfer.in_final_body || !is_success(code)) throw status_error(code);
}

std::string fetch_text(const std::string& url, const FetchLimits& limits) {
    std::string body;
    download(
        url, limits, [](std::optional<std::uint64_t>) {},
        [&body](std::string_view block) { body.append(block); });
    if (!is_valid_utf8(body)) {
        throw FetchError(FetchFailure::not_utf8, "la respuesta no es texto UTF-8 válido");
    }
    return body;
}

}  // namespace orvane::online
