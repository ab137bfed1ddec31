/*
 * Parses UTF-8 HTML with libxml2 and answers questions about the resulting tree. HtmlDocument owns
 * the tree and lists its elements once, in document order, when it is built; for_each and first
 * loop over that list. Text collection and descendant searches go through traverse, whose callback
 * decides at each node whether to go down, skip or stop. Elements are plain pointers into the
 * tree, so they must not be used after the document that owns it is gone.
 */
#include "leadgen/scrape/html_document.hpp"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstring>

#include "unicode_text.hpp"

namespace leadgen {
namespace {

// The input is handed over as UTF-8, so HTML_PARSE_IGNORE_ENC keeps a charset declared inside the
// page from switching the decoding. HTML_PARSE_NONET forbids network access.
constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;

// Without measuring the stored name first: pages have many nodes and several walks.
bool equals(std::string_view name, const xmlChar* stored) {
    const auto* text = reinterpret_cast<const char*>(stored);
    if (name.empty() || text[0] != name[0]) return name.empty() && text[0] == '\0';
    // `name` may lack a terminating zero, so its length bounds the comparison. Equality over that
    // length means text[name.size()] is still inside the stored string, and a zero there rules out
    // longer names: "a" does not match "abbr".
    return std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '\0';
}

bool is_named(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && node->name != nullptr && equals(name, node->name);
}

bool is_hidden(const xmlNode* node) {
    return is_named(node, "script") || is_named(node, "style") || is_named(node, "noscript") ||
           is_named(node, "svg") || is_named(node, "iframe");
}

// Appends the text `piece` trimmed, with inner white-space runs collapsed, after a blank when
// `out` is not empty. Runs between blanks are copied whole.
void append_piece(std::string& out, const char* piece) {
    const auto* s = reinterpret_cast<const uint8_t*>(piece);
    const auto length = static_cast<int32_t>(std::strlen(piece));
    bool started = false;
    int32_t run = -1;  // start of the current run of non-blank characters
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = s[i];
        if (c < 0x80) {
            ++i;
        } else {
            U8_NEXT(s, i, length, c);
        }
        if (!detail::is_space(c)) {
            if (run < 0) {
                // The blank is written when a run starts, not when one ends, so a blank-only piece
                // adds nothing and no trailing blank appears. With out = "x", the piece " a  b "
                // gives "x a b".
                if (started || !out.empty()) out += ' ';
                started = true;
                run = start;
            }
            continue;
        }
        if (run >= 0) out.append(piece + run, static_cast<std::size_t>(start - run));
        run = -1;
    }
    if (run >= 0) out.append(piece + run, static_cast<std::size_t>(length - run));
}

enum class Step { kDescend, kSkip, kStop };

// Depth-first, in document order, below `root`; iterative, so no walk depends on stack depth.
template <typename Enter>
void traverse(const xmlNode* root, const Enter& enter) {
    const xmlNode* node = root->children;
    while (node != nullptr) {
        const Step step = enter(node);
        if (step == Step::kStop) return;
        if (step == Step::kDescend && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr) node = node->parent;
        // The climb ended at the root, so nothing is left to visit; the root's own siblings are
        // not part of the walk.
        if (node == root) return;
        node = node->next;
    }
}

bool is_text(const xmlNode* node) {
    return (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
           node->content != nullptr;
}

void collect_text(const xmlNode* root, bool skip_hidden, std::string& out) {
    traverse(root, [&](const xmlNode* node) {
        if (is_text(node)) {
            // Each text node is a piece of its own, so "a", a bold "b" and "c" written without
            // blanks still read "a b c".
            append_piece(out, reinterpret_cast<const char*>(node->content));
            return Step::kSkip;
        }
        if (node->type != XML_ELEMENT_NODE) return Step::kSkip;
        return skip_hidden && is_hidden(node) ? Step::kSkip : Step::kDescend;
    });
}

// Calls `visit` for the elements named `name` (every element when empty) until it returns false.
template <typename Visit>
void walk(const xmlNode* root, std::string_view name, const Visit& visit) {
    traverse(root, [&](const xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE) return Step::kSkip;
        if ((name.empty() || is_named(node, name)) && !visit(node)) return Step::kStop;
        return Step::kDescend;
    });
}

}  // namespace

void HtmlDocument::Deleter::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

HtmlDocument HtmlDocument::parse(std::string_view utf8_html) {
    // htmlReadMemory takes the length as an int, so a larger size has to be refused before the
    // cast.
    if (utf8_html.size() > static_cast<std::size_t>(INT_MAX)) {
        throw HtmlParseError("文書が大きすぎます");
    }
    xmlResetLastError();  // the last error is per thread and may be left over from another page
    htmlDocPtr doc = htmlReadMemory(utf8_html.data(), static_cast<int>(utf8_html.size()), nullptr,
                                    "UTF-8", kParseOptions);
    if (doc == nullptr) {
        const xmlError* error = xmlGetLastError();
        // libxml2 messages usually end in a line break, hence the trimming. The fixed text is used
        // when no message was recorded.
        throw HtmlParseError(error != nullptr && error->message != nullptr
                                 ? std::string(trim_space(error->message))
                                 : "文書が空です");
    }
    return HtmlDocument(doc);
}

HtmlDocument::HtmlDocument(_xmlDoc* doc) : doc_(doc) {
    // xmlDoc and xmlNode begin with the same fields, children among them, so the document can
    // serve as the root of a walk.
    walk(reinterpret_cast<const xmlNode*>(doc_.get()), "", [this](const xmlNode* element) {
        elements_.push_back(element);
        return true;
    });
}

// elements_ points at tree nodes on the heap, which stay where they are when their owner moves, so
// the defaults are enough.
HtmlDocument::HtmlDocument(HtmlDocument&&) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::for_each(std::string_view name,
                            const std::function<void(HtmlElement)>& visit) const {
    for (const xmlNode* element : elements_) {
        if (name.empty() || is_named(element, name)) visit(element);
    }
}

std::optional<HtmlElement> HtmlDocument::first(std::string_view name) const {
    for (const xmlNode* element : elements_) {
        if (is_named(element, name)) return element;
    }
    return std::nullopt;
}

std::string_view element_name(HtmlElement element) {
    return element->name == nullptr ? std::string_view()
                                    : reinterpret_cast<const char*>(element->name);
}

// Gives nothing for a missing attribute and an empty string for one without a value. libxml2
// lower-cases HTML attribute names, so `name` has to be lower-case; the value keeps its own case.
std::optional<std::string> attribute(HtmlElement element, std::string_view name) {
    for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
        if (attr->name == nullptr || !equals(name, attr->name)) continue;
        std::string value;
        for (const xmlNode* piece = attr->children; piece != nullptr; piece = piece->next) {
            if (piece->content != nullptr) value += reinterpret_cast<const char*>(piece->content);
        }
        return value;
    }
    return std::nullopt;
}

std::string element_text(HtmlElement element, bool skip_hidden) {
    std::string out;
    collect_text(element, skip_hidden, out);
    return out;
}

std::string document_text(const HtmlDocument& document, bool skip_hidden) {
    return element_text(reinterpret_cast<const xmlNode*>(document.raw()), skip_hidden);
}

// Keeps the text as stored: no trimming, no added blanks, and script or style content is included.
std::string raw_text(HtmlElement element) {
    std::string out;
    traverse(element, [&](const xmlNode* node) {
        if (is_text(node)) out += reinterpret_cast<const char*>(node->content);
        return node->type == XML_ELEMENT_NODE ? Step::kDescend : Step::kSkip;
    });
    return out;
}

// The result is a view into `text` and must not outlive its characters.
std::string_view trim_space(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (!detail::is_space(c)) break;
        begin = next;
    }
    int32_t end = length;
    // If the whole text is blank, begin already equals length and the result is empty. Otherwise
    // this loop stops at the latest at the non-blank character found above.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, 0, previous, c);
        if (!detail::is_space(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// `element` itself is not tested. The walk ends at the first descendant that `test` accepts.
bool has_descendant(HtmlElement element, std::string_view name,
                    const std::function<bool(HtmlElement)>& test) {
    bool found = false;
    walk(element, name, [&](const xmlNode* child) {
        found = test(child);
        return !found;
    });
    return found;
}

}  // namespace leadgen
