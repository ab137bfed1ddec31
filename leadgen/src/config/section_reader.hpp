#pragma once
// Reads one mapping section of config.yaml into a typed record, key by key. A value of the
// wrong type is a ConfigError naming "section.key"; a null value keeps the default.
#include <yaml-cpp/yaml.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace leadgen {

class SectionReader {
  public:
    // `node` is the section (a mapping, or null for an absent or empty one).
    SectionReader(std::string section, std::string record_name, YAML::Node node);

    void field(const char* key, bool& target);
    void field(const char* key, long long& target);
    void field(const char* key, double& target);
    void field(const char* key, std::string& target);
    void field(const char* key, std::vector<std::string>& target);
    void field(const char* key, std::optional<long long>& target);
    void field(const char* key, std::map<std::string, std::vector<double>>& target);

    // Logs "<record> の未知の設定キーを無視します: [...]" when the section has keys that no
    // field() call asked for.
    void warn_unknown_keys() const;

  private:
    // The value of `key`, or nothing when absent or null. Marks the key as known.
    std::optional<YAML::Node> value(const char* key);
    [[noreturn]] void type_error(const char* key, const char* expected) const;

    std::string section_;
    std::string record_name_;
    YAML::Node node_;
    std::set<std::string> known_;
};

}  // namespace leadgen
