/*
 * Wraps MeCab: the constructor loads the dictionary into a model and tagger once, and words() runs
 * the tagger on a fresh lattice and copies each node into a Morpheme. A failed load leaves mecab_
 * null, which available() reports and words() answers with an empty list.
 */
#include "app/services/replies/morphemes.hpp"

#include <mecab.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>

namespace kovanta::replies {

// Members are destroyed in reverse order, so the tagger goes before the model that created it;
// keep the model declared first.
struct Morphemes::Mecab {
    std::unique_ptr<MeCab::Model> model;
    std::unique_ptr<MeCab::Tagger> tagger;
};

namespace {

// IPA dictionary features: 品詞,細分類1,細分類2,細分類3,活用型,活用形,原形,読み,発音.
std::vector<std::string> feature_fields(const char* feature) {
    std::vector<std::string> out;
    std::string current;
    for (const char* c = feature; *c; ++c) {
        if (*c == ',') {
            out.push_back(std::move(current));
            current.clear();
        } else {
            current += *c;
        }
    }
    // The last field has no comma after it and is added here; an empty feature string therefore
    // gives one empty field.
    out.push_back(std::move(current));
    return out;
}

}  // namespace

Morphemes::Morphemes() : mecab_(nullptr) {
    if (!std::filesystem::exists(std::filesystem::path(kMecabDictionary) / "sys.dic")) {
        spdlog::error(
            "MeCab の辞書が見つかりません: {}（返信の配信停止判定は要確認扱いになります）",
            kMecabDictionary);
        return;
    }
    auto mecab = std::make_unique<Mecab>();
    mecab->model.reset(MeCab::createModel((std::string("-d ") + kMecabDictionary).c_str()));
    if (mecab->model) mecab->tagger.reset(mecab->model->createTagger());
    if (!mecab->tagger) {
        spdlog::error("MeCab を開始できません（辞書 {}）: {}", kMecabDictionary,
                      MeCab::getLastError() ? MeCab::getLastError() : "");
        return;
    }
    // Ownership passes to mecab_ only once both parts exist; on the earlier returns the unique_ptr
    // frees what was built.
    mecab_ = mecab.release();
}

Morphemes::~Morphemes() { delete mecab_; }

const Morphemes& Morphemes::shared() {
    static const Morphemes instance;
    return instance;
}

bool Morphemes::available() const { return mecab_ != nullptr; }

std::vector<Morpheme> Morphemes::words(std::string_view text) const {
    std::vector<Morpheme> out;
    if (!mecab_ || text.empty()) return out;
    std::unique_ptr<MeCab::Lattice> lattice(mecab_->model->createLattice());
    // MeCab needs a terminated string, and the nodes' surfaces point into it, so this copy must
    // outlive the loop.
    const std::string input(text);
    lattice->set_sentence(input.c_str());
    if (!mecab_->tagger->parse(lattice.get())) return out;
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const auto f = feature_fields(node->feature);
        Morpheme m;
        m.surface.assign(node->surface, node->length);
        m.pos = f.empty() ? "" : f[0];
        m.detail = f.size() > 1 ? f[1] : "";
        // Field 6 is the dictionary form. A word the dictionary lacks may end in "*" there or have
        // fewer fields, and then the surface stands in.
        m.base = f.size() > 6 && f[6] != "*" ? f[6] : m.surface;
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace kovanta::replies
