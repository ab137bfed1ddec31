/*
 * Copies the values of one configuration section into typed variables. The type of the target
 * picks a field overload, which gets the node from value, converts it and assigns it. An absent or
 * null key leaves the target as it was, so defaults survive, and a wrong type throws a ConfigError
 * naming section and key. value also records the names asked for, and warn_unknown_keys compares
 * the section with that record, so it has to run after the last field call.
 */
#include "section_reader.hpp"

#include <algorithm>

#include "leadgen/config/app_config.hpp"
#include "leadgen/log/logger.hpp"

namespace leadgen {
namespace {

// These texts are set between "は" and "で" in type_error. The spaces in this one set the Latin
// words apart from the Japanese around them.
constexpr const char* kBoolText = " true または false ";
constexpr const char* kIntegerText = "整数";
constexpr const char* kNumberText = "数値";
constexpr const char* kTextText = "文字列";
constexpr const char* kListText = "リスト形式";
constexpr const char* kModelPricesText = "「モデル名: [入力単価, 出力単価]」のマッピング形式";

// YAML allows a list or mapping as a key. Such a key is written out as YAML text, so it can still
// be named in a warning.
std::string key_text(const YAML::Node& key) {
    return key.IsScalar() ? key.Scalar() : YAML::Dump(key);
}

// Turns yaml-cpp's conversion exception into an empty optional, so the caller can report the error
// in its own words. Reading 1.5 as a long long or the word fast as a double gives nullopt.
template <typename T>
std::optional<T> scalar_as(const YAML::Node& node) {
    if (!node.IsScalar()) return std::nullopt;
    try {
        return node.as<T>();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

// A YAML::Node is a handle without a move constructor: copying it is the cheap way.
SectionReader::SectionReader(std::string section, std::string record_name, YAML::Node node)
    : section_(std::move(section)), record_name_(std::move(record_name)), node_(node) {}

std::optional<YAML::Node> SectionReader::value(const char* key) {
    // Recorded before any check, so a key that is present but null is not reported as unknown
    // later.
    known_.insert(key);
    if (!node_.IsMap()) return std::nullopt;
    const YAML::Node& section = node_;  // the const index never inserts
    YAML::Node found = section[key];
    if (!found.IsDefined() || found.IsNull()) return std::nullopt;
    return found;
}

// Must not return: the field overloads dereference the parsed value right after this call.
void SectionReader::type_error(const char* key, const char* expected) const {
    throw ConfigError("config.yaml の '" + section_ + "." + key + "' は" + expected +
                      "で記述してください");
}

void SectionReader::field(const char* key, bool& target) {
    if (auto node = value(key)) {
        auto parsed = scalar_as<bool>(*node);
        if (!parsed) type_error(key, kBoolText);
        target = *parsed;
    }
}

void SectionReader::field(const char* key, long long& target) {
    if (auto node = value(key)) {
        auto parsed = scalar_as<long long>(*node);
        if (!parsed) type_error(key, kIntegerText);
        target = *parsed;
    }
}

void SectionReader::field(const char* key, double& target) {
    if (auto node = value(key)) {
        auto parsed = scalar_as<double>(*node);
        if (!parsed) type_error(key, kNumberText);
        target = *parsed;
    }
}

void SectionReader::field(const char* key, std::string& target) {
    if (auto node = value(key)) {
        if (!node->IsScalar()) type_error(key, kTextText);
        // Takes the text as written with no conversion, so 28 and '28' both give "28" and leading
        // zeros are kept.
        target = node->Scalar();
    }
}

void SectionReader::field(const char* key, std::vector<std::string>& target) {
    if (auto node = value(key)) {
        if (!node->IsSequence()) type_error(key, kListText);
        // Items are gathered in a local list, so the target keeps its old content if a later item
        // throws. An empty list in the file is a value and does clear the default.
        std::vector<std::string> items;
        for (const auto& item : *node) {
            if (!item.IsScalar()) type_error(key, kListText);
            items.push_back(item.Scalar());
        }
        target = std::move(items);
    }
}

void SectionReader::field(const char* key, std::optional<long long>& target) {
    if (auto node = value(key)) {
        auto parsed = scalar_as<long long>(*node);
        if (!parsed) type_error(key, kIntegerText);
        target = *parsed;
    }
}

void SectionReader::field(const char* key, std::map<std::string, std::vector<double>>& target) {
    if (auto node = value(key)) {
        if (!node->IsMap()) type_error(key, kModelPricesText);
        std::map<std::string, std::vector<double>> models;
        for (const auto& entry : *node) {
            // Any count of numbers is kept; the price lookup uses only entries of two.
            if (!entry.second.IsSequence()) type_error(key, kModelPricesText);
            std::vector<double> prices;
            for (const auto& price : entry.second) {
                auto parsed = scalar_as<double>(price);
                if (!parsed) type_error(key, kModelPricesText);
                prices.push_back(*parsed);
            }
            models[key_text(entry.first)] = std::move(prices);
        }
        target = std::move(models);
    }
}

void SectionReader::warn_unknown_keys() const {
    // An absent or empty section arrives as null and has no keys to report.
    if (!node_.IsMap()) return;
    std::vector<std::string> unknown;
    for (const auto& entry : node_) {
        std::string key = key_text(entry.first);
        if (!known_.contains(key)) unknown.push_back(std::move(key));
    }
    if (unknown.empty()) return;
    // Sorting makes the message independent of the order in the file. The unknown keys of a
    // section share one warning, such as ['maxscore', 'zeta'].
    std::sort(unknown.begin(), unknown.end());
    std::string list = "[";
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (i > 0) list += ", ";
        list += "'" + unknown[i] + "'";
    }
    list += "]";
    get_logger("config")->warn("{} の未知の設定キーを無視します: {}", record_name_, list);
}

}  // namespace leadgen
