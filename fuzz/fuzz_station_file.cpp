// "radios.json": what is read and written back reads again to the same
// records, and the writer's output is pure ASCII.
#include <optional>
#include <string>
#include <vector>

#include "app/utf8.h"
#include "fuzz_check.h"
#include "radio/station_file.h"

using namespace orvane::radio;
using orvane::LineEnd;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = orvane::fuzz::as_text(data, size);
    const auto content = read_station_file(bytes);
    if (!content) return 0;
    const auto* records = &content->records;
    FUZZ_CHECK(orvane::is_valid_utf8(bytes));

    std::vector<StationRecord> fresh;
    for (const auto& r : *records) {
        FUZZ_CHECK(orvane::is_valid_utf8(r.station.name) && orvane::is_valid_utf8(r.station.url));
        fresh.push_back(StationRecord::fresh(r.station));
    }

    for (const LineEnd line_end : {LineEnd::lf, LineEnd::crlf}) {
        const std::string written = write_station_file(*records, line_end);
        FUZZ_CHECK(orvane::fuzz::is_ascii(written));
        FUZZ_CHECK(!written.ends_with('\n'));
        const auto again = read_station_file(written);
        FUZZ_CHECK(again.has_value() && again->left_out == 0);
        FUZZ_CHECK(again->records == *records);
        FUZZ_CHECK(write_station_file(again->records, line_end) == written);

        // Records the user made or changed are written with just their two
        // keys, and read back as the same stations.
        const auto fresh_again = read_station_file(write_station_file(fresh, line_end));
        FUZZ_CHECK(fresh_again.has_value() && fresh_again->records == fresh);
    }
    return 0;
}
