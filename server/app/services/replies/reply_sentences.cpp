/*
 * Turns a reply's text into normalized sentences and tells the polite or name-only ones from those
 * that say something. reply_sentences folds the whole text first, cuts it at ending marks and line
 * breaks, and then tightens the blanks inside what it cut. is_courtesy expects sentences in that
 * folded, lower-case form, because its patterns are written in it. Nothing is kept between calls
 * except compiled patterns.
 */
#include "app/services/replies/reply_sentences.hpp"

#include "leadgen/scrape/normalize.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::replies {

namespace {

// A wrapped line of Japanese mail is some 30 characters; a line this short is a line of its own.
constexpr size_t kRunOnLine = 16;

// Digits and ASCII punctuation pass as well as letters, so the blank in "top 10" stays.
bool is_ascii_word(char32_t c) { return c < 0x80 && c != ' ' && c != '\t'; }

bool ends_sentence(char32_t c) {
    return c == U'。' || c == U'.' || c == U'!' || c == U'?' || c == U'♪';
}

bool is_dropped_mark(char32_t c) {
    return c == U'「' || c == U'」' || c == U'『' || c == U'』' || c == U'"' || c == U'“' ||
           c == U'”' || c == U'\r';
}

std::u32string to_code_points(const std::string& text) {
    std::u32string out;
    const auto u = leadgen::to_unicode(text);
    for (int32_t i = 0; i < u.length();) {
        const UChar32 c = u.char32At(i);
        i += U16_LENGTH(c);
        out += static_cast<char32_t>(c);
    }
    return out;
}

std::string from_code_points(const std::u32string& text) {
    icu::UnicodeString u;
    for (char32_t c : text) u.append(static_cast<UChar32>(c));
    return leadgen::to_utf8(u);
}

// Blanks stay only between two ASCII words ("opt out", "remove me").
std::u32string tightened(const std::u32string& line) {
    std::u32string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i] == U'\t' || line[i] == U'\u3000' ? U' ' : line[i];
        if (is_dropped_mark(c)) continue;
        if (c == U' ') {
            // The next character must itself be no blank, so of several blanks in a row only the
            // last one can be kept: "opt  out" becomes "opt out".
            const bool keep = !out.empty() && is_ascii_word(out.back()) && i + 1 < line.size() &&
                              is_ascii_word(line[i + 1]);
            if (keep && out.back() != U' ') out += U' ';
            continue;
        }
        if (c == U'’' || c == U'‘') {
            out += U'\'';
            continue;
        }
        // Both commas become 、, so later clause checks have one mark to look for.
        out += c == U',' || c == U'，' ? U'、' : c;
    }
    return out;
}

}  // namespace

std::vector<std::string> reply_sentences(std::string_view own_text) {
    // Folding comes before the cutting: a full-width ！ or ？ has to be its ASCII form by the time
    // ends_sentence sees it.
    const auto folded = to_code_points(leadgen::utf8_to_lower(leadgen::normalize_text(own_text)));
    std::vector<std::string> out;
    std::u32string current;
    const auto flush = [&] {
        const auto sentence = leadgen::trim(from_code_points(current));
        if (!sentence.empty()) out.push_back(sentence);
        current.clear();
    };
    size_t line_length = 0;
    for (size_t i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (c == U'\n') {
            // line_length counts the characters since the last line break, not since the last
            // sentence end. A line of 16 or more that stops without an ending mark or 、 leaves
            // `current` open, and the next line is added to it.
            const bool runs_on = line_length >= kRunOnLine && !current.empty() &&
                                 !ends_sentence(current.back()) && current.back() != U'、';
            if (!runs_on) flush();
            line_length = 0;
            continue;
        }
        ++line_length;
        current += c;
        if (ends_sentence(c)) {
            // "e.g." and "3.5" do not end a sentence.
            const bool inside_word = c == U'.' && i + 1 < folded.size() && folded[i + 1] != U' ' &&
                                     folded[i + 1] != U'\n';
            if (!inside_word) flush();
        }
    }
    flush();
    // Tightening waits until the sentences are cut, because the test for "." inside a word needs
    // the blank after it. A sentence made only of quote marks becomes empty here and is erased
    // below.
    for (auto& sentence : out) sentence = from_code_points(tightened(to_code_points(sentence)));
    std::erase_if(out, [](const std::string& s) { return s.empty(); });
    return out;
}

bool is_courtesy(std::string_view sentence) {
    static const leadgen::UnicodeRegex kCourtesy(
        "お世話に|よろしく|宜しく|ありがと|有難|有り難|失礼|拝啓|敬具|草々|お疲れ|いつも|"
        "恐れ入|恐縮|申し訳|すみません|^(thanks|thank you|regards|best|hello|hi|dear)|^以上$");
    if (kCourtesy.contains(sentence)) return true;
    // A name or a company line: a few words with no predicate and no request.
    static const leadgen::UnicodeRegex kAsks(
        "停止|解除|不要|結構|無用|遠慮|控え|断|拒否|削除|外し|やめ|止め|いら|要ら|stop|remove|"
        "unsubscribe|opt");
    // The limit is 12 characters, not bytes: 「山田太郎」 passes as a name, while 「不要です」 is just as
    // short but holds a request word.
    return leadgen::utf8_length(sentence) <= 12 && !kAsks.contains(sentence) &&
           sentence.find("です") == std::string::npos && sentence.find("ます") == std::string::npos;
}

}  // namespace kovanta::replies
