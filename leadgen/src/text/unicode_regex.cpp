/*
 * Wraps ICU regular expressions behind UTF-8 text. A pattern is compiled once in the constructor,
 * and each search then makes its own matcher, so calls share only the compiled pattern. Text is
 * converted to UTF-16 for matching, and groups and offsets are converted back. A bad pattern
 * throws, while an ICU failure during a search reads as no match.
 */
#include "leadgen/text/unicode_regex.hpp"

#include <stdexcept>

namespace leadgen {
namespace {

// Throws std::logic_error, quoting the pattern and ICU's error name, so no object ever holds a
// pattern that failed to compile.
std::unique_ptr<icu::RegexPattern> compile(const icu::UnicodeString& pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, flags, where, status));
    if (U_FAILURE(status)) {
        throw std::logic_error("bad regular expression: " + to_utf8(pattern) + " (" +
                               u_errorName(status) + ")");
    }
    return compiled;
}

}  // namespace

std::string RegexHit::group(int32_t n) const {
    // The status is not passed on: a group that took no part in the match gives empty text.
    UErrorCode status = U_ZERO_ERROR;
    return to_utf8(matcher_.group(n, status));
}

std::size_t RegexHit::utf8_start() const {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t start = matcher_.start(status);
    // The matcher counts UTF-16 units; the text before the match says how many bytes they were.
    return to_utf8(subject_.tempSubString(0, start)).size();
}

UnicodeRegex::UnicodeRegex(std::string_view pattern, uint32_t flags)
    : pattern_(compile(to_unicode(pattern), flags)) {}

UnicodeRegex::UnicodeRegex(const char16_t* pattern, uint32_t flags)
    : pattern_(compile(icu::UnicodeString(pattern), flags)) {}

std::optional<RegexMatch> UnicodeRegex::search(std::string_view text) const {
    return run(text, false);
}

std::optional<RegexMatch> UnicodeRegex::match_start(std::string_view text) const {
    return run(text, true);
}

bool UnicodeRegex::contains(std::string_view text) const { return contains(to_unicode(text)); }

bool UnicodeRegex::contains(const icu::UnicodeString& text) const {
    UErrorCode status = U_ZERO_ERROR;
    // ICU's matcher refers to `text` instead of copying it, so the text must live as long as the
    // matcher. The status is tested before `found` is used, and again after find(), which can fail
    // too.
    const std::unique_ptr<icu::RegexMatcher> found(pattern_->matcher(text, status));
    return U_SUCCESS(status) && found->find(status) && U_SUCCESS(status);
}

// The caller must keep `text` alive and unchanged while using the returned matcher.
std::unique_ptr<icu::RegexMatcher> UnicodeRegex::matcher(const icu::UnicodeString& text) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> made(pattern_->matcher(text, status));
    if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
    return made;
}

std::optional<RegexMatch> UnicodeRegex::run(std::string_view text, bool anchored) const {
    const icu::UnicodeString input = to_unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> found(pattern_->matcher(input, status));
    if (U_FAILURE(status)) return std::nullopt;
    // lookingAt() ties the match to the start of the text but, unlike a full match, lets text
    // remain after it.
    const bool matched = anchored ? found->lookingAt(status) : found->find(status);
    if (U_FAILURE(status) || !matched) return std::nullopt;
    RegexMatch match;
    // groupCount() leaves out group 0, the whole match, hence `<=`.
    for (int32_t g = 0; g <= found->groupCount(); ++g) {
        match.groups.push_back(to_utf8(found->group(g, status)));
    }
    const int32_t end = found->end(status);
    // One check covers the loop and end(), because ICU calls leave an already failed status as it
    // is.
    if (U_FAILURE(status)) return std::nullopt;
    match.after = to_utf8(input.tempSubString(end));
    return match;
}

}  // namespace leadgen
