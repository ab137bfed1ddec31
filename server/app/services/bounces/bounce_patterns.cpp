#include "app/services/bounces/bounce_patterns.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace kovanta::bounces {

namespace {

// A pattern compiled once; each use makes its own matcher, so threads do not share state.
class Pattern {
public:
    explicit Pattern(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error;
        compiled_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern),
                                                   UREGEX_CASE_INSENSITIVE, error, status));
        if (U_FAILURE(status)) throw std::logic_error(std::string("bad pattern: ") + pattern);
    }

    // Calls `each(match)` for every match until it returns false.
    template <typename Each>
    void for_each(std::string_view text, Each each) const {
        const auto subject = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(subject, status));
        if (U_FAILURE(status)) return;
        while (matcher->find(status) && U_SUCCESS(status)) {
            if (!each(*matcher)) return;
        }
    }

    bool search(std::string_view text) const {
        bool found = false;
        for_each(text, [&](icu::RegexMatcher&) { return !(found = true); });
        return found;
    }

private:
    std::unique_ptr<icu::RegexPattern> compiled_;
};

std::string group(icu::RegexMatcher& matcher, int n) {
    UErrorCode status = U_ZERO_ERROR;
    std::string text;
    matcher.group(n, status).toUTF8String(text);
    return text;
}

const Pattern& sender() {
    static const Pattern p("mailer-daemon|postmaster|mail delivery (sub)?system");
    return p;
}
const Pattern& subject() {
    static const Pattern p(
        "undeliver|delivery status|delivery failure|failure notice|returned mail|"
        "mail delivery failed|配信不能|配信できません|配送エラー|送信エラー|宛先不明|エラーメール");
    return p;
}
const Pattern& permanent() {
    static const Pattern p(
        "user unknown|no such user|unknown user|mailbox unavailable|mailbox not found|"
        "does not exist|address rejected|recipient address rejected|invalid recipient|"
        "account (has been )?disabled|\\b550\\b|\\b5\\.1\\.[0-9]\\b|"
        "宛先.{0,6}(不明|存在しません)|ユーザー?が(存在しません|見つかりません)");
    return p;
}
const Pattern& status_code() {
    static const Pattern p("\\b([245])\\.(\\d{1,3})\\.(\\d{1,3})\\b");
    return p;
}
const Pattern& address() {
    static const Pattern p("[A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
    return p;
}

}  // namespace

bool matches_sender(std::string_view from) { return sender().search(from); }
bool matches_subject(std::string_view text) { return subject().search(text); }

std::optional<std::string> first_permanent_wording(std::string_view text) {
    std::optional<std::string> found;
    permanent().for_each(text, [&](icu::RegexMatcher& m) {
        found = group(m, 0);
        return false;
    });
    return found;
}

StatusCodes status_codes(std::string_view text) {
    StatusCodes codes;
    status_code().for_each(text, [&](icu::RegexMatcher& m) {
        const auto cls = group(m, 1);
        if (cls == "5") {
            if (!codes.any_permanent) codes.first_permanent = group(m, 0);
            codes.any_permanent = true;
        } else if (cls == "4") {
            codes.any_temporary = true;
        }
        return true;
    });
    return codes;
}

std::vector<std::string> addresses_in(std::string_view text) {
    std::vector<std::string> found;
    address().for_each(text, [&](icu::RegexMatcher& m) {
        found.push_back(group(m, 0));
        return true;
    });
    return found;
}

}  // namespace kovanta::bounces
