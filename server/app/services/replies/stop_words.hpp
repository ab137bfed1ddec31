#pragma once
// The words a request to stop mail is made of, by dictionary form (IPA dictionary): what our mail
// is called, the verbs of sending, the words of refusal and of request. The reading in
// stop_request.cpp combines them; this file only names them. Pure; thread-safe.
#include <string_view>

#include "app/services/replies/morphemes.hpp"

namespace kovanta::replies {

// What the word names, when it is the object of a refusal.
enum class ObjectKind {
    kMail,  // our mail and contact: メール, ご案内, ご連絡, DM, 営業, このアドレス
    kList,  // where an address is kept: リスト, 宛先, 配信先, 名簿
    kGeneric,  // stands for the word before it: 類, もの, 件, 等
    kOther,    // anything else: 資料, 返信, 見積, 費用
};

ObjectKind object_kind(const Morpheme& noun);

// 送る, 届ける, and the sending nouns (送付, 送信, 連絡, 案内 …) that take する.
bool is_send_verb(const Morpheme& word);
bool is_send_noun(const Morpheme& word);

// Helpers that carry a verb on without changing what it means: する, いただく, くださる, なる,
// くる, て, に, れる …
bool is_verb_helper(const Morpheme& word);

// ない, ぬ, ん: the negation of the verb before.
bool is_negation(const Morpheme& word);

// Words that make a clause a request or a wish: ください, いただく, 願う, お願い, 希望, ほしい,
// たい, もらう, くれる, 頼む.
bool is_request_word(const Morpheme& word);

// 今後, 以後, もう, 二度と, これ以上, 一切: the refusal is about mail still to come.
bool is_future_marker(const Morpheme& word);

// Conditions: 場合, なら, たら, 際, とき.
bool is_condition(const Morpheme& word);

// Nouns after a stop word that still leave it a request: 配信停止の「方法」, 停止「希望」.
bool is_request_noun(const Morpheme& word);

}  // namespace kovanta::replies
