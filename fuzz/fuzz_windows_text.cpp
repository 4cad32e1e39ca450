// UTF-8 <-> UTF-16 at the Windows system boundary: every path and message
// that goes to or comes from the system passes through these conversions.
// libFuzzer has no Windows runtime here, so this target is driven under
// Wine by standalone_driver.cpp.
#include <string>

#include "app/utf8.h"
#include "fuzz_check.h"
#include "platform/windows_text.h"

using orvane::platform::narrow;
using orvane::platform::SystemError;
using orvane::platform::widen;

namespace {

bool has_lone_surrogate(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

void check_utf8(std::string_view bytes) {
    // The program's own UTF-8 rule and the system's agree on what is text.
    const bool valid = orvane::is_valid_utf8(bytes);
    std::wstring wide;
    try {
        wide = widen(bytes);
    } catch (const SystemError&) {
        FUZZ_CHECK(!valid);
        return;
    }
    FUZZ_CHECK(valid);
    FUZZ_CHECK(!has_lone_surrogate(wide));
    FUZZ_CHECK(narrow(wide) == bytes);
}

void check_utf16(std::string_view bytes) {
    std::wstring wide(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    const std::string utf8 = narrow(wide);
    FUZZ_CHECK(orvane::is_valid_utf8(utf8));
    FUZZ_CHECK(utf8.empty() == wide.empty());
    if (!has_lone_surrogate(wide)) FUZZ_CHECK(widen(utf8) == wide);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    check_utf8(bytes);
    check_utf16(bytes);
    return 0;
}
