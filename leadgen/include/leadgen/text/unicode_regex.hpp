#pragma once
// A compiled ICU regular expression, for patterns that need what std::regex lacks: Unicode
// classes (\d and \s beyond ASCII), look-behind, Unicode word boundaries.
//
// Compiled once, in the constructor; keep one in a function-local static or a member, never
// build one per call. Every search makes its own matcher, so one const object may be shared
// between threads.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leadgen/text/unicode_string.hpp"

namespace leadgen {

// A match of UnicodeRegex::search or match_start, copied out as UTF-8.
struct RegexMatch {
    std::vector<std::string> groups;  // [0] is the whole match; unmatched groups are empty
    std::string after;                // the text after the match
};

// A match as UnicodeRegex::for_each shows it; valid only during the call.
class RegexHit {
  public:
    RegexHit(const icu::RegexMatcher& matcher, const icu::UnicodeString& subject)
        : matcher_(matcher), subject_(subject) {}

    // Group `n` as UTF-8 ([0] is the whole match); empty when the group took no part.
    std::string group(int32_t n = 0) const;
    // How many bytes of the text, as UTF-8, stand before the match.
    std::size_t utf8_start() const;

  private:
    const icu::RegexMatcher& matcher_;
    const icu::UnicodeString& subject_;
};

class UnicodeRegex {
  public:
    // `pattern` in UTF-8 or UTF-16; `flags` are ICU's URegexpFlag values (UREGEX_...).
    // Throws std::logic_error when the pattern does not compile (a programming error).
    explicit UnicodeRegex(std::string_view pattern, uint32_t flags = 0);
    explicit UnicodeRegex(const char16_t* pattern, uint32_t flags = 0);

    // The leftmost match anywhere in `text`; nothing when there is none.
    std::optional<RegexMatch> search(std::string_view text) const;
    // A match that starts at the very beginning of `text`.
    std::optional<RegexMatch> match_start(std::string_view text) const;

    // True when the pattern matches somewhere in `text`.
    bool contains(std::string_view text) const;
    bool contains(const icu::UnicodeString& text) const;
    // A literal is UTF-8 (ICU would otherwise read it in the default code page).
    bool contains(const char* text) const { return contains(std::string_view(text)); }

    // Calls `each(const RegexHit&)` for every match, left to right, until it returns false.
    template <typename Each>
    void for_each(std::string_view text, Each each) const {
        const icu::UnicodeString subject = to_unicode(text);
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> found(pattern_->matcher(subject, status));
        if (U_FAILURE(status)) return;
        while (found->find(status) && U_SUCCESS(status)) {
            if (!each(RegexHit(*found, subject))) return;
        }
    }

    // A matcher of its own over `text`, for callers that drive ICU directly (regions, bounds);
    // `text` must outlive it. Throws std::runtime_error when ICU cannot make one.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& text) const;

  private:
    std::optional<RegexMatch> run(std::string_view text, bool anchored) const;

    std::unique_ptr<icu::RegexPattern> pattern_;
};

}  // namespace leadgen
