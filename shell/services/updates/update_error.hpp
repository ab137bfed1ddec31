#pragma once
// Failure of the update check or installation. what() is the Japanese text the update panel shows
// after "更新に失敗しました: ".
#include <stdexcept>

namespace shell {

class UpdateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace shell
