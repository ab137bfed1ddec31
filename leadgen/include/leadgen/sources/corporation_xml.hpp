#pragma once
// Reading one page of the corporate-number registry's XML reply (type 12, Unicode).
#include <stdexcept>
#include <string_view>
#include <vector>

#include "leadgen/lead/lead.hpp"

namespace leadgen {

// The reply is not well-formed XML, or carries a document type declaration (the registry never
// sends one; refusing it keeps entity tricks out). The message is libxml2's, with its position.
class XmlParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CorporationPage {
    std::vector<Lead> leads;    // current, open, public records, in document order
    long long divide_size = 1;  // pages of this query: `divideSize`, 1 when absent or unreadable
};

// The registry's largest page number; a larger `divideSize` is read as this.
inline constexpr long long kMaxDivideSize = 99999;

// Reads `corporation` elements under the root. Records whose `latest` is neither empty nor "1",
// with a `closeDate`, or with `hihyoji` "1" are skipped; the others become leads with the change
// kind's label and event name, the corporation kind's label and the registry's address parts.
// Throws XmlParseError; the parser never touches the network or the file system.
CorporationPage parse_corporations(std::string_view xml);

}  // namespace leadgen
