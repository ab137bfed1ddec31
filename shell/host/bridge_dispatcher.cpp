#include "host/bridge_dispatcher.hpp"

#include <exception>
#include <thread>

namespace shell {

namespace {

using nlohmann::json;

std::string id_of(const json& message) {
    if (!message.is_object()) return {};
    const auto id = message.find("id");
    return id != message.end() && id->is_string() ? id->get<std::string>() : std::string();
}

constexpr const char* kTooLarge = "シェルに渡すデータが大きすぎます（上限 64 MiB）";

std::string leading_id(std::string_view message) {
    constexpr std::string_view kPrefix = "{\"id\":\"";
    if (message.substr(0, kPrefix.size()) != kPrefix) return {};
    const auto end = message.find('"', kPrefix.size());
    if (end == std::string_view::npos || end - kPrefix.size() > 64) return {};
    return std::string(message.substr(kPrefix.size(), end - kPrefix.size()));
}

// Runs the handler, turning an escaped exception into an error the page can show.
CommandReply run(const CommandHandler& handler, const json& args, const EventSink& events) {
    try {
        return handler(args, events);
    } catch (const std::exception& e) {
        return CommandReply::failure(std::string("シェルの処理に失敗しました: ") + e.what());
    }
}

}  // namespace

void BridgeDispatcher::add(Command command) {
    handlers_[command.name] = std::move(command.handler);
}

bool BridgeDispatcher::dispatch(std::string_view message, const BridgeReplies& replies) const {
    if (message.size() > kMaxBridgeMessageBytes) {
        // Not parsed at all: the page script writes the id first, so it is read from the front.
        const std::string id = leading_id(message);
        if (id.empty()) return false;
        replies.reply(id, CommandReply::failure(kTooLarge));
        return true;
    }
    json parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);
    const std::string id = id_of(parsed);
    if (id.empty()) return false;

    const auto command = parsed.find("command");
    if (command == parsed.end() || !command->is_string()) {
        replies.reply(id, CommandReply::failure("シェルのコマンド名がありません"));
        return true;
    }
    const auto handler = handlers_.find(command->get<std::string>());
    if (handler == handlers_.end()) {
        replies.reply(id, CommandReply::failure("不明なシェルのコマンドです: " +
                                                command->get<std::string>()));
        return true;
    }
    json args = parsed.value("args", json(nullptr));
    if (args.is_null()) args = json::object();
    if (!args.is_object()) {
        replies.reply(
            id, CommandReply::failure("シェルのコマンドの引数はオブジェクトで渡してください"));
        return true;
    }
    // Handlers may block (files, downloads): each call gets a thread of its own, which owns copies
    // of everything it touches and so may outlive the dispatcher.
    std::thread([id, handler = handler->second, args = std::move(args), replies] {
        const EventSink events = [&](const json& event) { replies.event(id, event); };
        replies.reply(id, run(handler, args, events));
    }).detach();
    return true;
}

}  // namespace shell
