#include "online/service/http_client.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "app/utf8.h"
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
        throw FetchError(std::string("no se pudo iniciar libcurl: ") + curl_easy_strerror(global.rc));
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
        throw FetchError(std::string("no se pudo preparar la petición: ") + curl_easy_strerror(rc));
    }
}

bool is_success(long status) { return status >= 200 && status <= 299; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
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

// One transfer's state, shared with libcurl's callbacks. Headers of interim
// replies (1xx) and of followed redirects are skipped, so the callers see
// the final reply only.
struct Transfer {
    explicit Transfer(std::chrono::seconds stall_timeout) : watch(stall_timeout) {}

    CURL* handle = nullptr;
    const std::function<void(std::optional<std::uint64_t>)>* on_length = nullptr;
    const std::function<void(std::string_view)>* on_data = nullptr;
    bool block_has_location = false;
    bool in_final_body = false;
    StallWatch watch;
    std::exception_ptr failure;

    long status() const {
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // Returns false to stop the transfer.
    bool header_line(std::string_view line) {
        if (line != "\r\n" && line != "\n") {
            if (starts_with_nocase(line, "location:")) block_has_location = true;
            return true;
        }
        const long code = status();
        const bool redirect = code >= 300 && code <= 399 && block_has_location;
        block_has_location = false;
        if (code < 200 || redirect) return true;
        if (!is_success(code)) {
            failure = std::make_exception_ptr(
                FetchError("el servidor respondió con el estado HTTP " + std::to_string(code)));
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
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
        auto* transfer = static_cast<Transfer*>(self);
        if (!transfer->watch.stalled()) return 0;
        try {
            throw FetchError("el servidor no envió datos en " +
                             std::to_string(transfer->watch.limit().count()) + " s");
        } catch (...) {
            transfer->failure = std::current_exception();
        }
        return 1;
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
        try {
            (*transfer->on_data)(std::string_view(data, size * count));
            return size * count;
        } catch (...) {
            transfer->failure = std::current_exception();
            return 0;
        }
    }
};

void configure(CURL* handle, const std::string& url, std::chrono::seconds stall_timeout) {
    set(handle, CURLOPT_URL, url.c_str());
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_FOLLOWLOCATION, 1L);
    set(handle, CURLOPT_MAXREDIRS, 20L);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    set(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(handle, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const auto ca_file = platform::get_env("ORVANE_CA_FILE");
    if (ca_file && !ca_file->empty()) {
        // The bundle replaces the system's store rather than adding to it.
        set(handle, CURLOPT_CAINFO, ca_file->c_str());
        set(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    } else {
#ifdef _WIN32
        set(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    }
    set(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(stall_timeout.count()));
}

}  // namespace

void download(const std::string& url, std::chrono::seconds stall_timeout,
              const std::function<void(std::optional<std::uint64_t>)>& on_length,
              const std::function<void(std::string_view)>& on_data) {
    ensure_curl_global();
    Easy easy(curl_easy_init());
    if (!easy) throw FetchError("no se pudo crear la petición HTTP");
    CURL* handle = easy.get();

    Transfer transfer(stall_timeout);
    transfer.handle = handle;
    transfer.on_length = &on_length;
    transfer.on_data = &on_data;
    char error_text[CURL_ERROR_SIZE] = {};

    configure(handle, url, stall_timeout);
    set(handle, CURLOPT_ERRORBUFFER, error_text);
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
        throw FetchError(error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(rc));
    }
    const long code = transfer.status();
    if (!transfer.in_final_body || !is_success(code)) {
        throw FetchError("el servidor respondió con el estado HTTP " + std::to_string(code));
    }
}

std::string fetch_text(const std::string& url, std::chrono::seconds stall_timeout) {
    std::string body;
    download(
        url, stall_timeout, [](std::optional<std::uint64_t>) {},
        [&body](std::string_view block) { body.append(block); });
    if (!is_valid_utf8(body)) throw FetchError("la respuesta no es texto UTF-8 válido");
    return body;
}

}  // namespace orvane::online
