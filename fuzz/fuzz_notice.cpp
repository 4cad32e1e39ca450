// The notice text and its stored copy: cleaning, writing and reading back.
#include <optional>
#include <string>

#include "app/unicode_space.h"
#include "app/utf8.h"
#include "fuzz_check.h"
#include "online/notice_rules.h"

using namespace orvane::online;
using orvane::LineEnd;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view body = orvane::fuzz::as_text(data, size);
    const bool valid = orvane::is_valid_utf8(body);

    std::optional<std::string> stored;
    try {
        stored = stored_notice_text(body);
        FUZZ_CHECK(valid);
    } catch (const NoticeError&) {
        FUZZ_CHECK(!valid);
    }
    if (!valid) return 0;  // a fetched body is always checked UTF-8 first

    const std::string notice = notice_text(body);
    FUZZ_CHECK(*stored == notice);
    FUZZ_CHECK(orvane::is_valid_utf8(notice));
    FUZZ_CHECK(notice.find('\r') == std::string::npos);
    FUZZ_CHECK(notice.size() <= body.size());
    FUZZ_CHECK(orvane::trim_unicode_space(notice) == notice);
    FUZZ_CHECK(notice_text(notice) == notice);

    for (const LineEnd line_end : {LineEnd::lf, LineEnd::crlf}) {
        const std::string file = notice_file_content(notice, line_end);
        // Whatever the platform writes reads back as the very same notice,
        // so an unchanged notice is never shown twice.
        FUZZ_CHECK(stored_notice_text(file) == notice);
        FUZZ_CHECK(!notice_to_show(body, [&] { return std::optional(file); }));
        if (line_end == LineEnd::lf) FUZZ_CHECK(file == notice);
    }
    const std::optional<std::string> first = notice_to_show(body, [] { return std::nullopt; });
    FUZZ_CHECK(first.has_value() == !notice.empty());
    return 0;
}
