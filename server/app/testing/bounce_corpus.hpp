#pragma once
// Test support for the bounce readers: the public corpus of delivery reports under
// tests/conformance/bounces and the tables that describe it (index.tsv, verdicts.tsv).
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/files.hpp"

namespace kovanta::testing {

inline std::filesystem::path bounce_corpus() {
    return std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "bounces";
}

// The bytes of one report, by its name in the tables (e.g. "eml/rfc3464-01.eml").
inline std::string corpus_report(const std::string& file) {
    return read_file(bounce_corpus() / file);
}

// The parts of `text` between the separators (an empty text is one empty part).
inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A recipient as the tables write it, in the form the reader gives: lower case, no quotes.
inline std::string plain_address(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::erase(text, '"');
    return text;
}

// The rows of the table `name` below the header line, each split into its tab-separated cells.
inline std::vector<std::vector<std::string>> corpus_table(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_file(bounce_corpus() / name));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) rows.push_back(split(line, "\t"));
    return rows;
}

}  // namespace kovanta::testing
