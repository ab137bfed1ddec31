#pragma once
// Errors of request handling. ApiError becomes {"detail": text} with its status; ValidationError
// becomes 422 with a list of problems as "detail". Anything else is answered 500.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace kovanta {

class ApiError : public std::runtime_error {
  public:
    ApiError(int status, const std::string& detail) : std::runtime_error(detail), status_(status) {}
    int status() const { return status_; }
    const char* detail() const { return what(); }

  private:
    int status_;
};

// One entry of a 422 answer: {"loc": [...], "msg": ..., "type": ...}.
struct Problem {
    nlohmann::json loc;
    std::string msg;
    std::string type;
};

class ValidationError : public std::runtime_error {
  public:
    explicit ValidationError(std::vector<Problem> problems)
        : std::runtime_error("入力内容に誤りがあります"), problems_(std::move(problems)) {}
    const std::vector<Problem>& problems() const { return problems_; }

  private:
    std::vector<Problem> problems_;
};

}  // namespace kovanta
