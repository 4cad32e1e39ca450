// A radio station: a name and a stream address, both texts (UTF-8).
#pragma once

#include <string>

namespace orvane::radio {

struct Station {
    std::string name;
    std::string url;
    friend bool operator==(const Station&, const Station&) = default;
};

}  // namespace orvane::radio
