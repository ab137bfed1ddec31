/*
 * Drives the dispatcher with raw message texts and compares what comes back as lines of text.
 * dispatcher() supplies three commands that succeed, fail and throw, and Recorder gathers events
 * and replies in order of arrival. Handlers run on threads of their own, so a test first waits for
 * the expected number of lines and then compares.
 */
#include "host/bridge_dispatcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace shell {
namespace {

using nlohmann::json;

// Collects what the dispatcher hands back, from whichever thread.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;  // "event <id> <json>" / "ok <id> <json>" / "error <id> <text>"

    // The callbacks capture this, so the recorder has to outlive the worker that calls them; the
    // tests wait for the reply before it goes out of scope.
    BridgeReplies replies() {
        return {[this](const std::string& id, const json& event) {
                    add("event " + id + " " + event.dump());
                },
                [this](const std::string& id, const CommandReply& reply) {
                    add((reply.ok ? "ok " : "error ") + id + " " +
                        (reply.ok ? reply.value.dump() : reply.error));
                }};
    }
    void add(std::string line) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(line));
        changed.notify_all();
    }
    // Returns a copy taken under the lock. After five seconds it returns whatever has arrived, so
    // a lost reply shows as a failed comparison and not as a hang.
    std::vector<std::string> wait_for(size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return log.size() >= count; });
        return log;
    }
};

// "echo" sends two events before it returns its arguments, so a successful call leaves three lines
// in the log; "fails" and "throws" leave one.
BridgeDispatcher dispatcher() {
    BridgeDispatcher d;
    d.add({"echo", [](const json& args, const EventSink& events) {
               events({{"event", "Started"}});
               events({{"event", "Finished"}});
               return CommandReply::success(args);
           }});
    d.add({"fails",
           [](const json&, const EventSink&) { return CommandReply::failure("保存できません"); }});
    d.add({"throws", [](const json&, const EventSink&) -> CommandReply {
               throw std::runtime_error("boom");
           }});
    return d;
}

TEST(BridgeDispatcher, RunsTheCommandAndDeliversEventsBeforeTheReply) {
    Recorder recorder;
    // The dispatcher is a temporary that is gone after this statement, perhaps while the worker
    // still runs. That works because the worker owns copies of the handler, arguments and
    // callbacks.
    ASSERT_TRUE(dispatcher().dispatch(R"({"id":"p:1","command":"echo","args":{"a":[1,2]}})",
                                      recorder.replies()));
    EXPECT_EQ(recorder.wait_for(3), (std::vector<std::string>{R"(event p:1 {"event":"Started"})",
                                                              R"(event p:1 {"event":"Finished"})",
                                                              R"(ok p:1 {"a":[1,2]})"}));
}

TEST(BridgeDispatcher, BadCallsAreAnsweredWithAnError) {
    struct {
        std::string message;
        std::string reply;
    } cases[] = {
        {R"({"id":"p:1","command":"echo"})", "ok p:1 {}"},
        {R"({"id":"p:1","command":"echo","args":null})", "ok p:1 {}"},
        {R"({"id":"p:1","command":"fails","args":{}})", "error p:1 保存できません"},
        {R"({"id":"p:1","command":"throws","args":{}})",
         "error p:1 シェルの処理に失敗しました: boom"},
        {R"({"id":"p:1","command":"nope","args":{}})",
         "error p:1 不明なシェルのコマンドです: nope"},
        {R"({"id":"p:1","command":7})", "error p:1 シェルのコマンド名がありません"},
        {R"({"id":"p:1","command":"echo","args":[1,2]})",
         "error p:1 シェルのコマンドの引数はオブジェクトで渡してください"},
        {R"({"id":"p:1","command":"echo","args":"x"})",
         "error p:1 シェルのコマンドの引数はオブジェクトで渡してください"},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        ASSERT_TRUE(dispatcher().dispatch(c.message, recorder.replies())) << c.message;
        // An "ok" reply comes from "echo" and is the third line, after both events; an error is
        // the first and only line. Waiting for fewer would let log.back() pick up an event.
        const auto log = recorder.wait_for(c.reply.rfind("ok", 0) == 0 ? 3 : 1);
        EXPECT_EQ(log.back(), c.reply) << c.message;
    }
}

TEST(BridgeDispatcher, OversizedMessageIsRefusedUnread) {
    std::string message = R"({"id":"p:9","command":"echo","args":{"contents":[)";
    // The digits alone reach the limit and the text before them takes the message over it. The
    // JSON is never closed, so an answer carrying p:9 shows that the id was read from the front
    // without parsing.
    message.append(kMaxBridgeMessageBytes, '1');
    Recorder recorder;
    ASSERT_TRUE(dispatcher().dispatch(message, recorder.replies()));
    EXPECT_EQ(
        recorder.wait_for(1),
        (std::vector<std::string>{"error p:9 シェルに渡すデータが大きすぎます（上限 64 MiB）"}));
}

TEST(BridgeDispatcher, MessagesWithoutAnIdAreDropped) {
    // Covers text that does not parse, a value that is no object, and an id that is absent, empty
    // or not a string.
    for (const std::string message :
         {"", "not json", "[1]", R"({"command":"echo"})", R"({"id":"","command":"echo"})",
          R"({"id":5,"command":"echo"})"}) {
        Recorder recorder;
        EXPECT_FALSE(dispatcher().dispatch(message, recorder.replies())) << message;
        // Read without the lock, since a dropped message starts no worker that could write to the
        // log.
        EXPECT_TRUE(recorder.log.empty()) << message;
    }
}

}  // namespace
}  // namespace shell
