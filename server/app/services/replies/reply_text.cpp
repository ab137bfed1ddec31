/*
 * Separates what a person wrote in a reply from the mail being answered, and turns HTML bodies
 * into plain lines. own_text walks the body line by line, stops at the first line that
 * introduces_original recognizes, and skips quoted or known lines before that point. html_to_text
 * walks the parsed tree, leaves out quoting elements, and gives lines in the shape own_text takes.
 * The two do not call each other and share only split_lines.
 */
#include "app/services/replies/reply_text.hpp"

#include <libxml/tree.h>

#include <set>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/normalize.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

// Accepts both \n and \r\n. The loop also runs when `start` equals the size, so an empty text
// gives one empty line and "a\n" gives "a" and "".
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Full-width letters and colons folded (NFKC), lower case, trimmed: the form the marks are
// compared in.
std::string folded(std::string_view line) {
    return leadgen::trim(leadgen::utf8_to_lower(leadgen::normalize_text(line)));
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Works on bytes and removes only the ASCII blank and tab; folding has to come first for a
// full-width blank to be caught.
std::string without_blanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out += c;
    }
    return out;
}

bool is_header_start(std::string_view line) {
    for (const auto* name : {"from:", "差出人:", "送信者:"}) {
        if (starts_with(line, name)) return true;
    }
    return false;
}

bool is_header_follow(std::string_view line) {
    for (const auto* name :
         {"sent:", "date:", "to:", "subject:", "送信日時:", "日時:", "宛先:", "件名:", "日付:"}) {
        if (starts_with(line, name)) return true;
    }
    return false;
}

// A line that says "what follows is the mail being answered".
bool introduces_original(const std::vector<std::string>& lines, size_t i) {
    // Two forms are compared: `compact` has no blanks, so 「----- 元のメッセージ -----」 and
    // 「-----元のメッセージ-----」 match alike, while `line` keeps them for marks such as "on ".
    const auto line = folded(lines[i]);
    const auto compact = without_blanks(line);
    if (compact.find("originalmessage-----") != std::string::npos ||
        compact.find("元のメッセージ-----") != std::string::npos ||
        compact.find("forwardedmessage-----") != std::string::npos) {
        return true;
    }
    // Ten underscores or more at the start count as a rule. The "-- " signature mark has lost its
    // blank in trimming, hence the comparison with "--".
    if (starts_with(compact, "__________") || line == "--") return true;
    for (const auto* tail : {"wrote:", "のメッセージ:", "書きました:", "書き込みました:"}) {
        if (ends_with(line, tail)) return true;
    }
    // Gmail's Japanese form: "2026年12月14日(月) 10:00 山田 <taro@example.jp>:".
    if (ends_with(line, ">:") && line.find('@') != std::string::npos) return true;
    // "On Mon, 14 Dec 2026 at 10:00, Taro <taro@" wrapped before "example.jp> wrote:".
    if (starts_with(line, "on ") && i + 1 < lines.size() &&
        ends_with(folded(lines[i + 1]), "wrote:")) {
        return true;
    }
    // "From:" can open an ordinary sentence, so it needs a second header name at the start of one
    // of the next four lines. "From: 山田" followed by "Sent: Monday" is a header block; "From:"
    // followed by plain text is not.
    if (is_header_start(line)) {
        for (size_t j = i + 1; j < lines.size() && j <= i + 4; ++j) {
            if (is_header_follow(folded(lines[j]))) return true;
        }
    }
    return false;
}

bool is_quoted(std::string_view trimmed) {
    return starts_with(trimmed, ">") || starts_with(trimmed, "＞");
}

}  // namespace

// Known lines are compared whole after trimming, without any folding, so a pasted line with extra
// indentation still matches but a reworded one does not.
std::string own_text(std::string_view body, const std::vector<std::string>& known_lines) {
    std::set<std::string> known;
    for (const auto& text : known_lines) {
        for (const auto& line : split_lines(text)) {
            auto trimmed = leadgen::trim(line);
            // Blank lines stay out of the set; otherwise the empty lines between the person's own
            // paragraphs would be dropped as known.
            if (!trimmed.empty()) known.insert(std::move(trimmed));
        }
    }
    const auto lines = split_lines(body);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // This test comes before the quote test and ends the loop, so everything from the
        // introducing line to the end of the body is dropped.
        if (introduces_original(lines, i)) break;
        const auto trimmed = leadgen::trim(lines[i]);
        if (is_quoted(trimmed) || known.count(trimmed)) continue;
        // The separator is added only once there is text, so blank lines at the top vanish while
        // those between paragraphs stay.
        if (!out.empty()) out += '\n';
        out += lines[i];
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

namespace {

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The caller skips the node together with its children, so text nested at any depth in a quote is
// left out. The class is searched for a part, so further class names beside "gmail_quote" do no
// harm.
bool is_left_out(const xmlNode* node) {
    for (const auto* name : {"blockquote", "script", "style", "head", "title"}) {
        if (named(node, name)) return true;
    }
    const auto klass = leadgen::attribute(node, "class");
    return klass && klass->find("gmail_quote") != std::string::npos;
}

bool ends_line(const xmlNode* node) {
    for (const auto* name : {"p", "div", "li", "tr", "table", "h1", "h2", "h3", "h4", "h5", "h6",
                             "hr", "pre", "ul", "ol", "body"}) {
        if (named(node, name)) return true;
    }
    return false;
}

// Siblings are handled by the loop and children by recursion, so the call depth follows the
// nesting of elements, not the length of the mail.
void collect_text(const xmlNode* node, std::string& out) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && node->content) {
            // Line breaks in the source are layout: only elements end lines.
            for (const char* c = reinterpret_cast<const char*>(node->content); *c; ++c) {
                out += (*c == '\n' || *c == '\r' || *c == '\t') ? ' ' : *c;
            }
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || is_left_out(node)) continue;
        if (named(node, "br")) {
            out += '\n';
            continue;
        }
        collect_text(node->children, out);
        // The check of the last character keeps nested blocks that close together from adding one
        // break each: "</p></div>" ends a single line. A <br> above adds its break
        // unconditionally.
        if (ends_line(node) && !out.empty() && out.back() != '\n') out += '\n';
    }
}

}  // namespace

std::string html_to_text(std::string_view html) {
    if (leadgen::trim_ascii(html).empty()) return "";
    try {
        const auto document = leadgen::HtmlDocument::parse(html);
        std::string raw;
        // const is dropped only for the libxml2 call; the walk just reads the tree. `document`
        // owns the nodes and must outlive it.
        collect_text(xmlDocGetRootElement(const_cast<xmlDoc*>(document.raw())), raw);
        std::string out;
        // Lines are trimmed one by one because source line breaks became blanks and can stand at
        // either end of a line.
        for (const auto& line : split_lines(raw)) {
            if (!out.empty()) out += '\n';
            out += leadgen::trim(line);
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    } catch (const leadgen::HtmlParseError&) {
        // Callers get the same "" as for an empty body and cannot tell the two apart.
        return "";
    }
}

}  // namespace kovanta::replies
