#include "online/service/http_client.h"

#include <exception>
#include <memory>

#include <curl/curl.h>

#include "app/utf8.h"
#include "platform/platform.h"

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

// One transfer's state, shared with libcurl's callbacks. Headers of interim
// replies (1xx) and of followed redirects are skipped, so the callers see
// the final reply only.
struct Transfer {
    CURL* handle = nullptr;
    const std::function<void(std::optional<std::uint64_t>)>* on_length = nullptr;
    const std::function<void(std::string_view)>* on_data = nullptr;
    bool block_has_location = false;
    bool in_final_body = false;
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

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        try {
            return transfer->header_line(std::string_view(data, size * count)) ? size * count : 0;
        } catch (...) {
            transfer->failure = std::current_exception();
            return 0;
        }
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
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
    const long seconds = static_cast<long>(stall_timeout.count());
    set(handle, CURLOPT_CONNECTTIMEOUT, seconds);
    // Less than one byte a second for the whole period is a stall.
    set(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(handle, CURLOPT_LOW_SPEED_TIME, seconds);
}

}  // namespace

void download(const std::string& url, std::chrono::seconds stall_timeout,
              const std::function<void(std::optional<std::uint64_t>)>& on_length,
              const std::function<void(std::string_view)>& on_data) {
    ensure_curl_global();
    Easy easy(curl_easy_init());
    if (!easy) throw FetchError("no se pudo crear la petición HTTP");
    CURL* handle = easy.get();

    Transfer transfer;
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
