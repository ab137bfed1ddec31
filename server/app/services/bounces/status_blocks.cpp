/*
 * Cuts the text of a delivery report into one block per recipient and reads such a block as a map
 * of header fields. Text is first divided at empty lines, then each piece is cut again at further
 * Final-Recipient lines, because some servers leave the empty line out. The resulting strings are
 * in the form header_block reads, and field looks up one value in its map.
 */
#include "app/services/bounces/status_blocks.hpp"

#include <utility>

#include "app/policy/domains.hpp"
#include "leadgen/text/trim.hpp"

namespace kovanta::bounces {

namespace {

bool starts_recipient_field(std::string_view line) {
    constexpr std::string_view kField = "final-recipient:";
    return line.size() >= kField.size() && lower(line.substr(0, kField.size())) == kField;
}

// Some servers run the blocks of several recipients together without an empty line between
// them: a second Final-Recipient starts a new block.
void split_at_recipients(std::string_view block, std::vector<std::string>& blocks) {
    // Lines ahead of the first Final-Recipient stay in that recipient's block, since has_recipient
    // is still false there. Lines "Action, Final-Recipient A, Final-Recipient B, Status" give two
    // blocks: Action with A, and B with Status.
    std::string current;
    bool has_recipient = false;
    size_t start = 0;
    while (start < block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        const auto line = block.substr(start, end - start);
        start = end + 1;
        if (starts_recipient_field(line)) {
            if (has_recipient) blocks.push_back(std::exchange(current, {}));
            has_recipient = true;
        }
        current.append(line).push_back('\n');
    }
    if (!leadgen::trim(current).empty()) blocks.push_back(std::move(current));
}

// Calls `each` with every piece of `text` between empty lines.
template <typename Each>
void for_each_paragraph(std::string_view text, Each each) {
    size_t start = 0;
    while (start < text.size()) {
        // Only bare "\n" line ends count. Three in a row leave the third at the head of the next
        // piece, and four yield an empty piece, so callers must cope with both.
        auto end = text.find("\n\n", start);
        if (end == std::string_view::npos) end = text.size();
        each(text.substr(start, end - start));
        start = end + 2;
    }
}

}  // namespace

Fields header_block(std::string_view block) {
    Fields fields;
    std::string last;
    size_t start = 0;
    while (start <= block.size()) {
        auto end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        const auto line = block.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // A folded line joins the field before it with a single space. With no field read yet, it
        // is treated as an ordinary line.
        if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
            fields[last] += " " + leadgen::trim(line);
            continue;
        }
        const auto colon = line.find(':');
        // A line without a colon is skipped but leaves `last` alone, so a folded line after it
        // still joins the earlier field.
        if (colon == std::string_view::npos) continue;
        last = lower(leadgen::trim(line.substr(0, colon)));
        // A repeated name keeps the last value.
        fields[last] = leadgen::trim(line.substr(colon + 1));
    }
    return fields;
}

// `name` must be in lower case, as header_block stores its keys that way.
std::string field(const Fields& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::vector<std::string> status_blocks(std::string_view body) {
    std::vector<std::string> blocks;
    for_each_paragraph(body, [&](std::string_view block) {
        if (!leadgen::trim(block).empty()) split_at_recipients(block, blocks);
    });
    return blocks;
}

std::vector<std::string> pasted_status_blocks(std::string_view text) {
    std::vector<std::string> blocks;
    for_each_paragraph(text, [&](std::string_view block) {
        // Matches both Final-Recipient and Original-Recipient, in any letter case.
        if (lower(block).find("recipient:") != std::string::npos) {
            split_at_recipients(block, blocks);
        }
    });
    return blocks;
}

}  // namespace kovanta::bounces
