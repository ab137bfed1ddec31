/*
 * Finds a .env file, reads it whole and turns its text into name and value entries plus the
 * numbers of lines that did not parse. A single Scanner passes through the parsing helpers, each
 * of which picks up at the position the previous one left. A malformed statement costs only its
 * starting line, and reading goes on with the next.
 */
#include "leadgen/config/env_file.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "leadgen/log/logger.hpp"
#include "leadgen/text/utf8.hpp"
#include "platform/folders.hpp"

namespace leadgen {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool done() const { return pos_ >= text_.size(); }
    char peek() const { return done() ? '\0' : text_[pos_]; }
    std::size_t line() const { return line_; }

    char take() {
        // Has no bounds check, so callers must know that done() is false.
        const char c = text_[pos_++];
        if (c == '\n') ++line_;
        return c;
    }
    void skip_blanks() {
        while (!done() && is_blank(peek())) take();
    }
    void skip_line() {
        while (!done() && peek() != '\n') take();
        if (!done()) take();
    }
    bool at_line_end() const { return done() || peek() == '\n' || peek() == '\r'; }
    bool starts_with(std::string_view prefix) const {
        return text_.substr(pos_).starts_with(prefix);
    }
    void advance(std::size_t n) { pos_ += n; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

// Expects the scanner on the opening quote. Line breaks are kept as text, so a value may span
// several lines.
std::optional<std::string> quoted_value(Scanner& in, char quote) {
    in.take();
    std::string value;
    while (!in.done()) {
        const char c = in.take();
        if (c == quote) return value;
        if (c == '\\' && !in.done()) {
            const char next = in.peek();
            if (next == quote || next == '\\') {
                value += in.take();
                continue;
            }
            // Only double quotes decode these; in single quotes \n stays a backslash and an n.
            // Unknown escapes keep their backslash too.
            if (quote == '"' && (next == 'n' || next == 't' || next == 'r')) {
                in.take();
                value += next == 'n' ? '\n' : next == 't' ? '\t' : '\r';
                continue;
            }
        }
        value += c;
    }
    return std::nullopt;  // not closed
}

std::string bare_value(Scanner& in) {
    std::string value;
    while (!in.at_line_end()) {
        // A # opens a comment only at the start or after a blank: `a#b` stays whole, while `a #b`
        // gives "a".
        if (in.peek() == '#' && (value.empty() || is_blank(value.back()))) break;
        value += in.take();
    }
    while (!value.empty() && is_blank(value.back())) value.pop_back();
    return value;
}

// One statement; false when it is malformed. Leaves the scanner at the start of the next line.
bool parse_statement(Scanner& in, EnvFile& out) {
    if (in.starts_with("export ")) {
        in.advance(7);
        in.skip_blanks();
    }
    std::string name;
    while (!in.at_line_end() && in.peek() != '=' && !is_blank(in.peek())) name += in.take();
    in.skip_blanks();
    // At the end of the text peek() gives '\0', so a lone name also fails here.
    if (name.empty() || in.peek() != '=') return false;
    in.take();
    in.skip_blanks();

    std::optional<std::string> value;
    if (in.peek() == '"' || in.peek() == '\'') {
        value = quoted_value(in, in.peek());
        if (!value) return false;
        in.skip_blanks();
        // Only blanks or a comment may follow the closing quote; `"a"b` is rejected.
        if (!in.at_line_end() && in.peek() != '#') return false;
        in.skip_line();
    } else {
        value = bare_value(in);
        in.skip_line();
    }
    // Repeated names are all kept, in file order.
    out.entries.emplace_back(std::move(name), std::move(*value));
    return true;
}

}  // namespace

EnvFile parse_env_file(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    EnvFile out;
    Scanner in(text);
    while (!in.done()) {
        in.skip_blanks();
        if (in.at_line_end() || in.peek() == '#') {
            in.skip_line();
            continue;
        }
        const std::size_t line = in.line();
        if (!parse_statement(in, out)) {
            out.bad_lines.push_back(line);
            // Resume after the line where the statement started.
            Scanner rest(text);
            while (!rest.done() && rest.line() <= line) rest.take();
            in = rest;
        }
    }
    return out;
}

std::optional<EnvFile> read_env_file(const std::filesystem::path& path) {
    // With `ec`, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    EnvFile parsed = parse_env_file(text.view());
    for (std::size_t line : parsed.bad_lines) {
        get_logger("config")->warn("{} の {} 行目を解釈できないため無視します", path_to_utf8(path),
                                   line);
    }
    return parsed;
}

std::optional<std::filesystem::path> find_env_file() {
    std::error_code ec;
    for (auto folder = platform::program_folder(); !folder.empty(); folder = folder.parent_path()) {
        const auto candidate = folder / ".env";
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        // A root folder is its own parent, so without this the climb would never end.
        if (folder == folder.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace leadgen
