/*
 * Pairs a hash set, which tells whether a text is new, with a vector, which keeps the order.
 */
#pragma once
// Texts kept once each, in the order first added.
#include <string>
#include <unordered_set>
#include <vector>

namespace leadgen::detail {

class OrderedSet {
  public:
    void add(std::string value) {
        if (seen_.insert(value).second) values_.push_back(std::move(value));
    }
    void add_all(const std::vector<std::string>& values) {
        for (const auto& value : values) add(value);
    }
    const std::vector<std::string>& values() const { return values_; }
    // seen_ keeps its texts, so one added before take() is not added again after it.
    std::vector<std::string> take() { return std::move(values_); }

  private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> values_;
};

}  // namespace leadgen::detail
