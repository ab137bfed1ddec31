#pragma once
// The per-recipient blocks of a delivery-status body ("Final-Recipient:", "Action:", "Status:"
// ...), split and read as header fields. Thread-safe; never throws for malformed input.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::bounces {

// Field names in lower case, folded lines joined.
using Fields = std::map<std::string, std::string>;

Fields header_block(std::string_view block);
// The field's value, or empty.
std::string field(const Fields& fields, const char* name);

// The blocks of a delivery-status body: split at empty lines and before every further
// Final-Recipient of a run of blocks.
std::vector<std::string> status_blocks(std::string_view body);
// The same for a report's text, keeping only pieces that speak of a recipient: blocks of a
// report whose MIME broke, or pasted into a forwarded one.
std::vector<std::string> pasted_status_blocks(std::string_view text);

}  // namespace kovanta::bounces
