#pragma once
// A parsed HTML page: libxml2's lenient HTML parser with recovery, no network access and no
// entity loading, over text that is already UTF-8 (the page's own charset declarations are
// ignored, the caller has decoded it).
//
// Element and attribute names are lower case (the parser folds them). The document owns its
// tree; element pointers handed to callbacks live as long as the document. Not thread-safe: one
// document, one thread.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace leadgen {

using HtmlElement = const _xmlNode*;

class HtmlDocument {
  public:
    // Parses `utf8_html`. Throws HtmlParseError when the parser gives no document at all (empty
    // input, or a failure inside libxml2); any markup, however broken, otherwise parses.
    static HtmlDocument parse(std::string_view utf8_html);

    HtmlDocument(HtmlDocument&&) noexcept;
    HtmlDocument& operator=(HtmlDocument&&) noexcept;
    ~HtmlDocument();

    // Calls `visit` for every element named `name` (lower case; empty for every element), in
    // document order.
    void for_each(std::string_view name, const std::function<void(HtmlElement)>& visit) const;
    // The first element named `name`, if any.
    std::optional<HtmlElement> first(std::string_view name) const;

    const _xmlDoc* raw() const { return doc_.get(); }

  private:
    struct Deleter {
        void operator()(_xmlDoc* doc) const;
    };
    explicit HtmlDocument(_xmlDoc* doc);
    std::unique_ptr<_xmlDoc, Deleter> doc_;
    // Every element in document order: the several searches over one page run over this list
    // instead of walking the tree each time.
    std::vector<HtmlElement> elements_;
};

struct HtmlParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The element's name, lower case.
std::string_view element_name(HtmlElement element);

// The value of attribute `name` of `element`, or nothing when it is absent.
std::optional<std::string> attribute(HtmlElement element, std::string_view name);

// The text pieces below `element` (all of the document when null), each trimmed of white space,
// empty ones dropped, joined by single blanks, every run of white space inside collapsed to one
// blank. Comments do not count; nor does anything inside script, style, noscript, svg or iframe
// elements when `skip_hidden` is set.
std::string element_text(HtmlElement element, bool skip_hidden = false);
std::string document_text(const HtmlDocument& document, bool skip_hidden);

// The text below `element` exactly as written (entities decoded), comments left out.
std::string raw_text(HtmlElement element);

// `text` without leading and trailing white space (any Unicode white space, as on web pages).
std::string_view trim_space(std::string_view text);

// Whether `element` has a descendant named `name` for which `test` holds.
bool has_descendant(HtmlElement element, std::string_view name,
                    const std::function<bool(HtmlElement)>& test);

}  // namespace leadgen
