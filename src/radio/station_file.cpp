#include "radio/station_file.h"

#include <algorithm>
#include <unordered_map>

#include "app/utf8.h"

namespace orvane::radio {

bool operator==(const JsonValue& a, const JsonValue& b) {
    return a.kind == b.kind && a.text == b.text && a.items == b.items && a.members == b.members;
}

namespace {

// Deeper documents are refused rather than risking the stack on a hostile
// file; a station list needs three levels.
constexpr int max_depth = 256;

// Values kept from the further members of records, all records together. A
// hand-made file may hold some; a file that holds more is refused rather
// than grown into memory many times its size. Each kept value costs about a
// hundred bytes, so the bound grows with the file (a further member takes
// well over eight bytes of text in any hand-made file) up to a fixed
// ceiling, and it is counted as values are made, so a refused file has cost
// no more than the bound.
constexpr std::size_t max_kept_values = 1'000'000;
constexpr std::size_t kept_values_for(std::size_t file_bytes) {
    return std::min(max_kept_values, std::size_t{65'536} + file_bytes / 8);
}

// Keys of one object above which a repeated key is looked up by hash.
constexpr std::size_t few_keys = 16;

// Reads the one document, which must be an array: each item that is an
// object is kept with its members, any other item is checked and dropped.
// Output arguments may be null, and then the value is only checked, so
// dropped items take no memory however large.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text), kept_limit_(kept_values_for(text.size())) {}

    // The station list's items, or nothing when the text is not JSON, not
    // an array, or holds more further values than are kept.
    std::optional<StationFileContent> document() {
        skip_space();
        if (at_end() || peek() != '[') return std::nullopt;
        StationFileContent content;
        if (!parse_items(content)) return std::nullopt;
        skip_space();
        if (pos_ != text_.size()) return std::nullopt;
        return content;
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }

    bool take(char c) {
        if (at_end() || peek() != c) return false;
        ++pos_;
        return true;
    }

    bool take_word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool parse_items(StationFileContent& content) {
        ++pos_;  // '['
        skip_space();
        if (take(']')) return true;
        for (;;) {
            skip_space();
            if (!parse_item(content)) return false;
            skip_space();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    // One item of the list: a record when it is an object holding texts
    // under "name" and "url" that all have a UTF-8 form; anything else is
    // counted as left out.
    bool parse_item(StationFileContent& content) {
        if (at_end()) return false;
        if (peek() != '{') {
            ++content.left_out;
            return parse_value(nullptr, 1);
        }
        lone_surrogate_ = false;
        item_values_ = 0;
        JsonValue item;
        if (!parse_object(&item, 2)) return false;
        const JsonValue* name = find_member(item.members, "name");
        const JsonValue* url = find_member(item.members, "url");
        if (lone_surrogate_ || !name || !url || name->kind != JsonValue::Kind::string ||
            url->kind != JsonValue::Kind::string) {
            ++content.left_out;
            return true;
        }
        StationRecord r;
        r.station = {name->text, url->text};
        // A record of exactly "name" and "url", in that order, is written
        // the same as a new one, so its members need not be kept.
        const bool plain = item.members.size() == 2 && item.members[0].key == "name";
        // A plain record's values go once its texts are taken; a further
        // member's stay with it.
        if (!plain) {
            kept_values_ += item_values_;
            r.members_as_read = std::move(item.members);
        }
        content.records.push_back(std::move(r));
        return true;
    }

    bool parse_value(JsonValue* out, int depth) {
        if (at_end()) return false;
        // Counted before it is made: the values of the item being read, with
        // those kept from earlier records, stay within the bound.
        if (out && ++item_values_ + kept_values_ > kept_limit_) return false;
        JsonValue ignored;
        JsonValue& v = out ? *out : ignored;
        switch (peek()) {
            case '{': return parse_object(out, depth + 1);
            case '[': return parse_array(out, depth + 1);
            case '"':
                v.kind = JsonValue::Kind::string;
                return parse_string(out ? &v.text : nullptr);
            case 't':
                v.kind = JsonValue::Kind::boolean;
                v.text = "true";
                return take_word("true");
            case 'f':
                v.kind = JsonValue::Kind::boolean;
                v.text = "false";
                return take_word("false");
            case 'n':
                v.kind = JsonValue::Kind::null;
                return take_word("null");
            default:
                v.kind = JsonValue::Kind::number;
                return parse_number(out ? &v.text : nullptr);
        }
    }

    bool parse_array(JsonValue* out, int depth) {
        if (depth > max_depth) return false;
        if (out) out->kind = JsonValue::Kind::array;
        ++pos_;  // '['
        skip_space();
        if (take(']')) return true;
        for (;;) {
            skip_space();
            if (out) {
                JsonValue item;
                if (!parse_value(&item, depth)) return false;
                out->items.push_back(std::move(item));
            } else if (!parse_value(nullptr, depth)) {
                return false;
            }
            skip_space();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    bool parse_object(JsonValue* out, int depth) {
        if (depth > max_depth) return false;
        if (out) out->kind = JsonValue::Kind::object;
        ++pos_;  // '{'
        skip_space();
        if (take('}')) return true;
        std::unordered_map<std::string, std::size_t> index_of_key;
        for (;;) {
            skip_space();
            if (at_end() || peek() != '"') return false;
            std::string key;
            if (!parse_string(out ? &key : nullptr)) return false;
            skip_space();
            if (!take(':')) return false;
            skip_space();
            if (!out) {
                if (!parse_value(nullptr, depth)) return false;
            } else {
                JsonValue value;
                if (!parse_value(&value, depth)) return false;
                add_member(*out, index_of_key, std::move(key), std::move(value));
            }
            skip_space();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    // Where an object repeats a key, the last value counts, at the place of
    // the first. Small objects are searched; large ones get an index.
    static void add_member(JsonValue& object, std::unordered_map<std::string, std::size_t>& index,
                           std::string key, JsonValue value) {
        auto& members = object.members;
        if (members.size() < few_keys) {
            for (auto& m : members) {
                if (m.key == key) {
                    m.value = std::move(value);
                    return;
                }
            }
        } else {
            if (index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].key, i);
            }
            const auto [it, inserted] = index.try_emplace(key, members.size());
            if (!inserted) {
                members[it->second].value = std::move(value);
                return;
            }
        }
        members.push_back({std::move(key), std::move(value)});
    }

    bool parse_hex4(char32_t& out) {
        if (text_.size() - pos_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            char32_t digit;
            if (c >= '0' && c <= '9') digit = static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<char32_t>(c - 'A' + 10);
            else return false;
            out = out * 16 + digit;
        }
        return true;
    }

    // After "\u": one escaped character, a surrogate pair taken whole. A
    // lone surrogate is valid JSON but has no UTF-8 form: it is noted, so
    // that its record is left out, and nothing is written for it.
    bool parse_unicode_escape(std::string* out) {
        char32_t cp;
        if (!parse_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            lone_surrogate_ = true;
            return true;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") {
                lone_surrogate_ = true;
                return true;
            }
            const std::size_t after_high = pos_;
            pos_ += 2;
            char32_t low;
            if (!parse_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
                // The next escape stands on its own.
                lone_surrogate_ = true;
                pos_ = after_high;
                return true;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) utf8_append(*out, cp);
        return true;
    }

    // The text is already known to be UTF-8, so bytes from 0x80 up are
    // copied as they stand.
    bool parse_string(std::string* out) {
        ++pos_;  // '"'
        for (;;) {
            if (at_end()) return false;
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                if (out) *out += c;
                continue;
            }
            if (at_end()) return false;
            char plain;
            switch (text_[pos_++]) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u':
                    if (!parse_unicode_escape(out)) return false;
                    continue;
                default: return false;
            }
            if (out) *out += plain;
        }
    }

    bool take_digits() {
        const std::size_t start = pos_;
        while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
        return pos_ > start;
    }

    bool parse_number(std::string* out) {
        const std::size_t start = pos_;
        take('-');
        if (take('0')) {
            // no leading zeros
        } else if (at_end() || peek() < '1' || peek() > '9' || !take_digits()) {
            return false;
        }
        if (take('.') && !take_digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!take_digits()) return false;
        }
        if (out) out->assign(text_.substr(start, pos_ - start));
        return true;
    }

    static const JsonValue* find_member(const std::vector<JsonMember>& members, std::string_view key) {
        for (const auto& m : members) {
            if (m.key == key) return &m.value;
        }
        return nullptr;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool lone_surrogate_ = false;
    std::size_t kept_limit_;
    std::size_t kept_values_ = 0;  // in records kept so far
    std::size_t item_values_ = 0;  // in the item being read
};

class Writer {
public:
    explicit Writer(LineEnd line_end) : eol_(line_end_text(line_end)) {}

    std::string& out() { return out_; }

    void records(const std::vector<StationRecord>& list) {
        if (list.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out_ += ',';
            newline(1);
            record(list[i]);
        }
        newline(0);
        out_ += ']';
    }

private:
    void newline(int level) {
        out_ += eol_;
        out_.append(static_cast<std::size_t>(level) * 4, ' ');
    }

    void member(bool first, std::string_view key, int level) {
        if (!first) out_ += ',';
        newline(level);
        out_ += json_string_literal(key);
        out_ += ": ";
    }

    void record(const StationRecord& r) {
        out_ += '{';
        if (r.members_as_read.empty()) {
            member(true, "name", 2);
            out_ += json_string_literal(r.station.name);
            member(false, "url", 2);
            out_ += json_string_literal(r.station.url);
        } else {
            bool first = true;
            for (const auto& m : r.members_as_read) {
                member(first, m.key, 2);
                first = false;
                if (m.key == "name") out_ += json_string_literal(r.station.name);
                else if (m.key == "url") out_ += json_string_literal(r.station.url);
                else value(m.value, 2);
            }
        }
        newline(1);
        out_ += '}';
    }

    void value(const JsonValue& v, int level) {
        switch (v.kind) {
            case JsonValue::Kind::null: out_ += "null"; break;
            case JsonValue::Kind::boolean:
            case JsonValue::Kind::number: out_ += v.text; break;
            case JsonValue::Kind::string: out_ += json_string_literal(v.text); break;
            case JsonValue::Kind::array:
                if (v.items.empty()) {
                    out_ += "[]";
                    break;
                }
                out_ += '[';
                for (std::size_t i = 0; i < v.items.size(); ++i) {
                    if (i > 0) out_ += ',';
                    newline(level + 1);
                    value(v.items[i], level + 1);
                }
                newline(level);
                out_ += ']';
                break;
            case JsonValue::Kind::object:
                if (v.members.empty()) {
                    out_ += "{}";
                    break;
                }
                out_ += '{';
                for (std::size_t i = 0; i < v.members.size(); ++i) {
                    member(i == 0, v.members[i].key, level + 1);
                    value(v.members[i].value, level + 1);
                }
                newline(level);
                out_ += '}';
                break;
        }
    }

    std::string_view eol_;
    std::string out_;
};

void append_u_escape(std::string& out, char32_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

}  // namespace

std::optional<StationFileContent> read_station_file(std::string_view bytes) {
    if (bytes.size() > max_station_file_bytes) return std::nullopt;
    // A byte-order mark is well-formed UTF-8 but no JSON token, so the
    // parser turns it away with the rest.
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return Parser(bytes).document();
}

std::string write_station_file(const std::vector<StationRecord>& records, LineEnd line_end) {
    Writer w(line_end);
    w.records(records);
    return std::move(w.out());
}

std::string json_string_literal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t len = utf8_sequence_length(utf8, pos);
        const char32_t cp = len == 0 ? U'\uFFFD' : utf8_decode_at(utf8, pos);
        pos += len == 0 ? 1 : len;
        switch (cp) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\b': out += "\\b"; continue;
            case U'\f': out += "\\f"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\t': out += "\\t"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            append_u_escape(out, 0xD800 + (v >> 10));
            append_u_escape(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_u_escape(out, cp);
        }
    }
    out += '"';
    return out;
}

}  // namespace orvane::radio
