// What libcurl's failures mean, in Spanish. libcurl describes a failure in
// English ("Couldn't connect to server", "SSL certificate problem: unable
// to get local issuer certificate"); the HTTP layer shows its own words
// instead, from these tables.
#pragma once

#include <string>

#include <curl/curl.h>

namespace orvane::online {

// The Spanish text of a libcurl result code; an unknown one is named by its
// number.
std::string curl_code_text(CURLcode rc);

// The Spanish text of a TLS certificate check's result (OpenSSL's X509
// verification codes, which libcurl reports as CURLINFO_SSL_VERIFYRESULT).
// 0, which libcurl reports when the chain is good but its own check of the
// host name failed, reads as that mismatch.
std::string tls_verify_text(long verify_result);

// The detail of a failed transfer on `handle`: the system's reason for a
// connection that failed, the certificate check's result for a refused
// certificate (where the TLS library is OpenSSL), how much of the body was missing for a cut one, else the
// code's text.
std::string transfer_detail(CURL* handle, CURLcode rc);

}  // namespace orvane::online
