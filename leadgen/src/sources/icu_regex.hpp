#pragma once
// A compiled ICU regular expression over UTF-8 text, for patterns that need Unicode classes
// (\d and \s beyond ASCII). Compiled once; `match` makes its own matcher, so one object may be
// shared between threads.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leadgen::sources_detail {

struct RegexMatch {
    std::vector<std::string> groups;  // [0] is the whole match; unmatched groups are empty
    std::string after;                // the text after the match
};

class IcuRegex {
  public:
    // Throws std::logic_error when the pattern does not compile (a programming error).
    explicit IcuRegex(const char* pattern, uint32_t flags = 0);

    // The leftmost match anywhere in `text`.
    std::optional<RegexMatch> search(std::string_view text) const;
    // A match that starts at the very beginning of `text`.
    std::optional<RegexMatch> match_start(std::string_view text) const;

  private:
    std::optional<RegexMatch> run(std::string_view text, bool anchored) const;

    std::unique_ptr<icu::RegexPattern> pattern_;
};

icu::UnicodeString to_unicode(std::string_view text);
std::string to_utf8(const icu::UnicodeString& text);

}  // namespace leadgen::sources_detail
