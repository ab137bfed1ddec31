/*
 * Wraps ICU regular expressions so that callers pass and receive UTF-8. The constructor compiles
 * the pattern, and both public searches go through run, which converts the text, matches it and
 * copies out the groups and the remaining text.
 */
#include "icu_regex.hpp"

#include <stdexcept>

namespace leadgen::sources_detail {

icu::UnicodeString to_unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

IcuRegex::IcuRegex(const char* pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    pattern_.reset(icu::RegexPattern::compile(to_unicode(pattern), flags, where, status));
    if (U_FAILURE(status)) {
        throw std::logic_error(std::string("bad regular expression: ") + pattern);
    }
}

std::optional<RegexMatch> IcuRegex::search(std::string_view text) const { return run(text, false); }

std::optional<RegexMatch> IcuRegex::match_start(std::string_view text) const {
    return run(text, true);
}

std::optional<RegexMatch> IcuRegex::run(std::string_view text, bool anchored) const {
    // The matcher refers to this string instead of copying it, so it must be a named local that
    // outlives the matcher.
    const icu::UnicodeString input = to_unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
    if (U_FAILURE(status)) return std::nullopt;
    // lookingAt fixes only the start of the match; text may follow it.
    const bool found = anchored ? matcher->lookingAt(status) : matcher->find(status);
    if (U_FAILURE(status) || !found) return std::nullopt;
    RegexMatch match;
    // groupCount leaves out group 0, so a pattern with three groups gives four entries.
    for (int32_t g = 0; g <= matcher->groupCount(); ++g) {
        match.groups.push_back(to_utf8(matcher->group(g, status)));
    }
    const int32_t end = matcher->end(status);
    // ICU calls do nothing once status holds an error, so this one check covers the loop too.
    if (U_FAILURE(status)) return std::nullopt;
    match.after = to_utf8(input.tempSubString(end));
    return match;
}

}  // namespace leadgen::sources_detail
