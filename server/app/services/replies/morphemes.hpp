#pragma once
// Japanese text cut into words by MeCab with the IPA dictionary: each word with its part of speech
// and its dictionary form, so that お送り, 送らない and 送ってこない all read as 送る.
//
// One MeCab model and tagger serve the whole process (loaded on first use, never unloaded); each
// call parses on a lattice of its own, which MeCab allows from any thread at once. When the
// dictionary cannot be loaded, available() is false, one ERROR line names the folder tried, and
// words() returns nothing.
#include <string>
#include <string_view>
#include <vector>

namespace kovanta::replies {

inline constexpr const char* kMecabDictionary = "/var/lib/mecab/dic/ipadic-utf8";

struct Morpheme {
    std::string surface;
    std::string pos;  // 名詞, 動詞, 助詞, 助動詞, 形容詞, 副詞, 接頭詞, 記号 …
    std::string detail;  // the first subdivision: サ変接続, 副詞可能, 非自立, 係助詞 …
    std::string base;  // the dictionary form; the surface when the dictionary has none
};

class Morphemes {
  public:
    // The process-wide analyser.
    static const Morphemes& shared();

    bool available() const;
    std::vector<Morpheme> words(std::string_view text) const;

    Morphemes(const Morphemes&) = delete;
    Morphemes& operator=(const Morphemes&) = delete;
    ~Morphemes();

  private:
    Morphemes();
    struct Mecab;
    Mecab* mecab_;  // null when the dictionary did not load; owned
};

}  // namespace kovanta::replies
