/*
 * Turns a registry reply in XML into a page of leads plus the number of parts the reply is divided
 * into. libxml2 builds the tree, documents with a DOCTYPE are refused, and then the root's direct
 * children are walked in order. Records that are outdated, closed or withheld are skipped.
 * Failures to read the document surface as XmlParseError, while missing elements just become empty
 * strings.
 */
#include "leadgen/sources/corporation_xml.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "leadgen/sources/nta_codes.hpp"
#include "source_text.hpp"

namespace leadgen {
namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
using CtxtPtr = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

// The type is checked first, since text between elements also appears as nodes in the tree.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The trimmed text of the first child element `name` of `parent`; empty when there is none.
std::string child_text(const xmlNode* parent, const char* name) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (!named(child, name)) continue;
        // libxml2 returns a newly allocated copy, so it must be released with xmlFree once the
        // text is in a std::string.
        xmlChar* content = xmlNodeGetContent(child);
        if (!content) return {};
        std::string text = sources_detail::trim_text(reinterpret_cast<const char*>(content));
        xmlFree(content);
        return text;
    }
    return {};
}

// Anything but plain digits gives 1, including "-2". The length test comes before stoll, which
// would throw on a number too long for long long.
long long divide_size_of(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 1;
    if (text.size() > 6) return kMaxDivideSize;
    return std::min(std::stoll(text), kMaxDivideSize);
}

// Must run while the parser context is alive, because the error belongs to it. int2 holds the
// column, and trimming removes the line break that libxml2 puts at the end of its messages.
std::string parse_failure(xmlParserCtxt* ctxt) {
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    if (!error || !error->message) return "XML ではありません";
    return sources_detail::trim_text(error->message) + ": line " + std::to_string(error->line) +
           ", column " + std::to_string(error->int2);
}

Lead corporation_lead(const xmlNode* record) {
    Lead lead;
    lead.corporate_number = child_text(record, "corporateNumber");
    lead.name = child_text(record, "name");
    lead.process_code = child_text(record, "process");
    lead.process_label = process_label(lead.process_code);
    lead.event_label = event_label(lead.process_code);
    lead.change_date = child_text(record, "changeDate");
    lead.update_date = child_text(record, "updateDate");
    lead.kind_code = child_text(record, "kind");
    lead.kind_label = kind_label(lead.kind_code);
    lead.prefecture = child_text(record, "prefectureName");
    lead.city = child_text(record, "cityName");
    lead.street = child_text(record, "streetNumber");
    lead.post_code = child_text(record, "postCode");
    return lead;
}

// An absent or empty "latest" counts as current. Any closing date excludes the record, but only
// the exact value "1" in "hihyoji" does.
bool is_current_public(const xmlNode* record) {
    const std::string latest = child_text(record, "latest");
    return (latest.empty() || latest == "1") && child_text(record, "closeDate").empty() &&
           child_text(record, "hihyoji") != "1";
}

}  // namespace

CorporationPage parse_corporations(std::string_view xml) {
    static std::once_flag init;
    std::call_once(init, xmlInitParser);
    // The parser takes the length as an int, so a larger size would not survive the cast below.
    if (xml.size() > static_cast<std::size_t>(INT_MAX)) throw XmlParseError("応答が大きすぎます");

    const CtxtPtr ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) throw XmlParseError("XML パーサを用意できません");
    // No NOENT and no DTDLOAD: external entities are never fetched; NONET as a second fence.
    const DocPtr doc(
        xmlCtxtReadMemory(ctxt.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) throw XmlParseError(parse_failure(ctxt.get()));
    // Checked before any text is read, because xmlNodeGetContent would expand entities that the
    // document declares.
    if (doc->intSubset || doc->extSubset)
        throw XmlParseError("文書型宣言 (DOCTYPE) は受け付けません");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) throw XmlParseError("ルート要素がありません");

    CorporationPage page;
    page.divide_size = divide_size_of(child_text(root, "divideSize"));
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (named(child, "corporation") && is_current_public(child)) {
            page.leads.push_back(corporation_lead(child));
        }
    }
    return page;
}

}  // namespace leadgen
