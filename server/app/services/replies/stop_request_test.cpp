#include "app/services/replies/stop_request.hpp"

#include <gtest/gtest.h>

namespace kovanta::replies {
namespace {

TEST(StopRequest, RealPhrasingsAskToStop) {
    const char* const cases[] = {
        "配信停止",
        "「配信停止」",
        "配 信 停 止",
        "配信停止でお願いします。",
        "配信を停止してください",
        "配信停止希望",
        "配信解除をお願いします",
        "配信停止の方法を教えてください",
        "配信停止できますか？",
        "停止",
        "停止で",
        "停止してください。",
        "停止を希望します",
        "不要です",
        "不要",
        "結構です。",
        "今後のご連絡は不要です",
        "今後のご案内は必要ありません",
        "このようなメールは今後不要です。",
        "営業メールはお断りしております。",
        "今後のご連絡はご遠慮ください",
        "今後はご連絡をお控えください。",
        "もう結構です",
        "メールは送らないでください",
        "もう送らないで",
        "今後メールを送らないでいただけますか？",
        "送信しないでください",
        "受信拒否します",
        "メーリングリストから削除してください",
        "お世話になっております。\n大変恐縮ですが、配信を止めていただけますでしょうか。\nよろしくお"
        "願いいたします。",
        "unsubscribe",
        "UNSUBSCRIBE",
        "ｕｎｓｕｂｓｃｒｉｂｅ",
        "Unsubscribe me, please.",
        "Please remove me from your list.",
        "STOP",
        "Please stop.",
        "Please stop sending me these emails.",
        "Don’t email me again.",
        "opt out",
    };
    for (const char* text : cases) EXPECT_TRUE(asks_to_stop(text)) << text;
}

TEST(StopRequest, OtherRepliesDoNot) {
    const char* const cases[] = {
        "停止中の案件について確認させてください。",
        "先日の資料、停止していたプロジェクトで使えそうです。",
        "不要不急の外出は控えています。来週ならお会いできます。",
        "初期費用は不要ですか？",
        "ご返信は不要です。資料を拝見します。",
        "折り返しのご連絡は不要です、こちらから改めてお電話します",
        "御社のサービスに配信停止機能はありますか？",
        "メール配信ツールの料金を教えてください",
        "御社のシステムは停止することがありますか？",
        "迷惑メールフォルダに入っていました。詳しく教えてください。",
        "先日のメールの件、結構興味があります。",
        "もう少し詳しく知りたいので資料をお送りください。",
        "今後ともよろしくお願いいたします。",
        "今後このようなご案内が不要な場合は、お手数ですが本メールに返信ください",
        "営業時間の変更は不要です",
        "お見積もりは不要です。まずは電話で話を聞かせてください。",
        "ご提案ありがとうございます。今回は見送ります。",
        "営業の方ですか？",
        "いつもメールを拝見しています。結構役立っています。",
        "ありがとうございます。来週お電話いただけますか？",
        "Thanks, could we set up a call next week?",
        "Do not hesitate to contact me.",
        "Does your tool have an unsubscribe feature?",
        "",
    };
    for (const char* text : cases) EXPECT_FALSE(asks_to_stop(text)) << text;
}

}  // namespace
}  // namespace kovanta::replies
