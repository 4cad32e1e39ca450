#include "radio/station_file.h"

#include <map>

#include "app/utf8.h"

namespace orvane::radio {

bool operator==(const JsonValue& a, const JsonValue& b) {
    return a.kind == b.kind && a.text == b.text && a.items == b.items && a.members == b.members;
}

namespace {

// Deeper documents are refused rather than risking the stack on a hostile
// file; a station list needs three levels.
constexpr int max_depth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The document's single value, or nothing when the text is not JSON.
    std::optional<JsonValue> document() {
        JsonValue value;
        skip_space();
        if (!parse_value(value, 0)) return std::nullopt;
        skip_space();
        if (pos_ != text_.size()) return std::nullopt;
        return value;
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

    bool parse_value(JsonValue& out, int depth) {
        if (at_end()) return false;
        switch (peek()) {
            case '{': return parse_object(out, depth + 1);
            case '[': return parse_array(out, depth + 1);
            case '"':
                out.kind = JsonValue::Kind::string;
                return parse_string(out.text);
            case 't':
                out.kind = JsonValue::Kind::boolean;
                out.text = "true";
                return take_word("true");
            case 'f':
                out.kind = JsonValue::Kind::boolean;
                out.text = "false";
                return take_word("false");
            case 'n':
                out.kind = JsonValue::Kind::null;
                return take_word("null");
            default:
                out.kind = JsonValue::Kind::number;
                return parse_number(out.text);
        }
    }

    bool parse_array(JsonValue& out, int depth) {
        if (depth > max_depth) return false;
        out.kind = JsonValue::Kind::array;
        ++pos_;  // '['
        skip_space();
        if (take(']')) return true;
        for (;;) {
            skip_space();
            JsonValue item;
            if (!parse_value(item, depth)) return false;
            out.items.push_back(std::move(item));
            skip_space();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    bool parse_object(JsonValue& out, int depth) {
        if (depth > max_depth) return false;
        out.kind = JsonValue::Kind::object;
        ++pos_;  // '{'
        skip_space();
        if (take('}')) return true;
        std::map<std::string, std::size_t> index_of_key;
        for (;;) {
            skip_space();
            if (at_end() || peek() != '"') return false;
            std::string key;
            if (!parse_string(key)) return false;
            skip_space();
            if (!take(':')) return false;
            skip_space();
            JsonValue value;
            if (!parse_value(value, depth)) return false;
            const auto [it, inserted] = index_of_key.try_emplace(key, out.members.size());
            if (inserted) {
                out.members.push_back({std::move(key), std::move(value)});
            } else {
                out.members[it->second].value = std::move(value);
            }
            skip_space();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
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
    // lone surrogate has no UTF-8 form, so the document is refused.
    bool parse_unicode_escape(std::string& out) {
        char32_t cp;
        if (!parse_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low;
            if (!take_word("\\u") || !parse_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8_append(out, cp);
        return true;
    }

    // The text is already known to be UTF-8, so bytes from 0x80 up are
    // copied as they stand.
    bool parse_string(std::string& out) {
        ++pos_;  // '"'
        for (;;) {
            if (at_end()) return false;
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end()) return false;
            switch (text_[pos_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                    if (!parse_unicode_escape(out)) return false;
                    break;
                default: return false;
            }
        }
    }

    bool take_digits() {
        const std::size_t start = pos_;
        while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
        return pos_ > start;
    }

    bool parse_number(std::string& out) {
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
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

const JsonValue* find_member(const std::vector<JsonMember>& members, std::string_view key) {
    for (const auto& m : members) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

class Writer {
public:
    explicit Writer(LineEnd line_end) : eol_(line_end == LineEnd::crlf ? "\r\n" : "\n") {}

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

std::optional<std::vector<StationRecord>> read_station_file(std::string_view bytes) {
    // A byte-order mark is well-formed UTF-8 but no JSON token, so the
    // parser turns it away with the rest.
    if (!is_valid_utf8(bytes)) return std::nullopt;
    auto doc = Parser(bytes).document();
    if (!doc || doc->kind != JsonValue::Kind::array) return std::nullopt;
    std::vector<StationRecord> records;
    records.reserve(doc->items.size());
    for (auto& item : doc->items) {
        if (item.kind != JsonValue::Kind::object) return std::nullopt;
        const JsonValue* name = find_member(item.members, "name");
        const JsonValue* url = find_member(item.members, "url");
        if (!name || !url || name->kind != JsonValue::Kind::string ||
            url->kind != JsonValue::Kind::string) {
            return std::nullopt;
        }
        StationRecord r;
        r.station = {name->text, url->text};
        r.members_as_read = std::move(item.members);
        records.push_back(std::move(r));
    }
    return records;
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
