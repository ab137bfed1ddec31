/*
 * Checks how replies are sorted into stop, unsure and other, first from the words alone and then
 * with a model settling the unsure ones. Fixed phrasings pin single readings, and a corpus judged
 * by people measures error rates. The corpus runs twice over the same replies: the first pass
 * collects the readings and prepares one model answer per unsure reply, the second sends the
 * replies through decide_reply against a fake server. The last tests pin when the model is asked
 * and which of its answers are accepted.
 */
#include "app/services/replies/stop_request.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/services/replies/morphemes.hpp"
#include "app/services/replies/reply_check.hpp"
#include "app/services/replies/reply_model.hpp"
#include "app/testing/reply_corpus.hpp"
#include "testing/scoped_env.hpp"
#include "testing/shared_fakes.hpp"

namespace kovanta::replies {
namespace {

// The reading must be a firm stop; unsure fails here too. Besides plain requests the list varies
// the form: spaces between the characters, full-width letters, upper case, a typographic
// apostrophe and a sentence broken across lines.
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
        // Wrapped as mail wraps a long line.
        "お世話になっております。今後このような\nご案内はお控えくださいますよう\nお願いいたします"
        "。",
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
    for (const char* text : cases) {
        // The std::string on the right makes this a comparison of text; two const char* would be
        // compared by address.
        EXPECT_EQ(stop_reading_name(read_stop_request(text)), std::string("stop")) << text;
    }
}

// Several of these hold a word of refusal that is not aimed at our mail. 「初期費用は不要ですか？」 has 不要, but
// it asks about a cost, and 「ご返信は不要です」 waives a reply. Unsure is a failure here as well, so a new
// stop word has to leave all of these at "other".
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
        "遠慮なくご連絡ください。",
        "Thanks, could we set up a call next week?",
        "Do not hesitate to contact me.",
        "Does your tool have an unsubscribe feature?",
        "",
    };
    for (const char* text : cases) {
        EXPECT_EQ(stop_reading_name(read_stop_request(text)), std::string("other")) << text;
    }
}

// Tells a missing dictionary apart from a wrong reading: without it a reply with a word of refusal
// is only unsure, so the phrasing tests would fail for a reason that has nothing to do with the
// rules.
TEST(StopRequest, TheDictionaryIsLoaded) {
    ASSERT_TRUE(Morphemes::shared().available()) << kMecabDictionary;
    const auto words = Morphemes::shared().words("送らないでください");
    // Stops the test before words[0] is read from a list that is too short.
    ASSERT_GE(words.size(), 3u);
    // The text has the inflected 送ら; the word lists rely on getting its dictionary form 送る.
    EXPECT_EQ(words[0].base, "送る");
    EXPECT_EQ(words[0].pos, "動詞");
}

// Tallies one pass over the corpus, keeping real stop requests and other replies apart because
// each group has its own goals. The texts of the worst errors are collected for the failure
// message.
struct Figures {
    int stops = 0, others = 0;
    int stops_missed = 0, stops_unsure = 0, false_stops = 0, others_unsure = 0;
    std::string missed, wrongly_stopped;

    void add(const testing::JudgedReply& reply, StopReading reading) {
        if (reply.stop) {
            ++stops;
            // Only a reading of "other" counts as missed. An unsure stop request is still seen by
            // a person or the model, so it is counted separately.
            if (reading == StopReading::kNotAStop) {
                ++stops_missed;
                missed += "\n  " + reply.text;
            }
            stops_unsure += reading == StopReading::kUnsure;
        } else {
            ++others;
            if (reading == StopReading::kStop) {
                ++false_stops;
                wrongly_stopped += "\n  " + reply.text;
            }
            others_unsure += reading == StopReading::kUnsure;
        }
    }

    void print(const char* label) const {
        // A group without replies gives 0.0 instead of a division by zero.
        const auto pct = [](int n, int d) { return d ? 100.0 * n / d : 0.0; };
        std::printf(
            "[stop reading %s] %d stop requests: %.1f %% recognised as stop or unsure (%d unsure, "
            "%d missed); %d other replies: %.1f %% read as stop, %.1f %% held as unsure\n",
            label, stops, pct(stops - stops_missed, stops), stops_unsure, stops_missed, others,
            pct(false_stops, others), pct(others_unsure, others));
    }
};

// The goals: no stop request read as an ordinary reply; at most 2 % of ordinary replies read as
// stop; at most 10 % held as unsure without the model.
TEST(StopRequestCorpus, MeetsTheGoalsWithAndWithoutTheModel) {
    const auto replies = testing::judged_replies();
    // The goals are shares, so they mean little on a small corpus, and an empty one would meet
    // them all.
    ASSERT_GE(replies.size(), 150u);

    Figures alone;
    // Kept in corpus order, so that the second pass can compare by index.
    std::vector<StopReading> readings;
    nlohmann::json model_answers = nlohmann::json::array();
    for (const auto& reply : replies) {
        readings.push_back(read_stop_request(reply.text));
        alone.add(reply, readings.back());
        // One answer is queued for each unsure reply, in corpus order. The second pass must go
        // through the replies in the same order, or an answer would be given to the wrong reply.
        if (readings.back() == StopReading::kUnsure) {
            // The double answers as a model that reads the reply as the person did.
            model_answers.push_back(
                nlohmann::json{{"decision", reply.stop ? "stop" : "continue"},
                               {"reason", reply.stop ? "配信停止の依頼です" : "通常の返信です"}}
                    .dump());
        }
    }
    alone.print("without the model");
    EXPECT_EQ(alone.stops_missed, 0) << alone.missed;
    // The shares are tested in whole numbers: false_stops * 50 <= others is 2 %, so 150 other
    // replies allow 3 false stops. The factor 10 below is 10 % in the same way.
    EXPECT_LE(alone.false_stops * 50, alone.others) << alone.wrongly_stopped;
    EXPECT_LE(alone.others_unsure * 10, alone.others);

    auto& fakes = kovanta::testing::fresh_fakes();
    fakes.set_config({{"gemini", {{"replies", model_answers}}}});
    // Has to stay in scope while decide_reply is called, since it points the model calls at the
    // fake server.
    kovanta::testing::ScopedEnv url("KOVANTA_GEMINI_URL", fakes.base_url());
    leadgen::AppConfig model;
    model.secrets.gemini_api_key = "test-gemini-key";
    leadgen::UsageTracker tracker;
    Figures with_model;
    for (size_t i = 0; i < replies.size(); ++i) {
        const auto decision = decide_reply(replies[i].text, &model, tracker);
        // The model only decides what the words left unsure.
        if (readings[i] != StopReading::kUnsure) {
            EXPECT_EQ(decision.reading, readings[i]) << replies[i].text;
        }
        with_model.add(replies[i], decision.reading);
    }
    with_model.print("with the model double");
    // Exactly one request per unsure reply: more would mean that a clear reply was sent too, or a
    // call repeated; fewer, that an unsure one was skipped.
    EXPECT_EQ(fakes.requests("/v1beta/models/gemini-3.5-flash-lite:generateContent").size(),
              model_answers.size());
    EXPECT_GE(tracker.records().size(), model_answers.size());  // each call booked
    EXPECT_EQ(with_model.stops_missed, 0) << with_model.missed;
    // The double answers only stop or continue, so nothing may remain unsure after this pass.
    EXPECT_EQ(with_model.others_unsure, 0);
}

TEST(ReplyModel, AnExplicitStopIsNeverPutToTheModel) {
    auto& fakes = kovanta::testing::fresh_fakes();
    // The fake would answer "continue", so a stop can only have come from the words.
    fakes.set_config({{"gemini", {{"reply", R"({"decision":"continue","reason":"x"})"}}}});
    kovanta::testing::ScopedEnv url("KOVANTA_GEMINI_URL", fakes.base_url());
    leadgen::AppConfig model;
    model.secrets.gemini_api_key = "test-gemini-key";
    leadgen::UsageTracker tracker;
    EXPECT_EQ(
        decide_reply("製品の価格は拝見しましたが、今後は配信を停止してください。", &model, tracker)
            .reading,
        StopReading::kStop);
    // Has to be checked before the unsure reply below, which does make a request.
    EXPECT_TRUE(fakes.requests("/v1beta/models/gemini-3.5-flash-lite:generateContent").empty());
    // An unsure reply is asked; the model's "continue" decides it.
    const auto asked =
        decide_reply("ご提案の件、不要です。\n来月の件はまたご連絡します。", &model, tracker);
    EXPECT_EQ(asked.reading, StopReading::kNotAStop);
    EXPECT_EQ(asked.model_reason, "x");
}

// An answer counts only with a decision spelled exactly as one of the three lower-case words and
// with a reason. Upper case, a missing field or a boolean gives no reading at all, which is
// different from the reading "unsure".
TEST(ReplyModel, OnlyTheStrictAnswerCounts) {
    struct Case {
        const char* answer;
        const char* expected;  // reading name, or "" for no reading
    } cases[] = {
        {R"({"decision":"stop","reason":"停止の依頼"})", "stop"},
        {R"({"decision":"continue","reason":"質問です"})", "other"},
        {R"({"decision":"unsure","reason":"判断できません"})", "unsure"},
        {R"({"decision":"STOP","reason":"x"})", ""},
        {R"({"decision":"stop"})", ""},
        {R"({"decision":true,"reason":"x"})", ""},
        {R"({"reason":"x"})", ""},
    };
    for (const auto& c : cases) {
        const auto reading = model_reading(nlohmann::ordered_json::parse(c.answer));
        // No reading is mapped to the same text that the table uses for it, so one comparison
        // covers both outcomes.
        EXPECT_EQ(reading ? stop_reading_name(reading->reading) : "", std::string(c.expected))
            << c.answer;
    }
    // In the raw literal \n is a JSON escape, which the parser turns into a real line break; the
    // reason kept is the text before it.
    const auto multi = model_reading(
        nlohmann::ordered_json::parse(R"({"decision":"stop","reason":"一行目\n二行目"})"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->reason, "一行目");
}

}  // namespace
}  // namespace kovanta::replies
