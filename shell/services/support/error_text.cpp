/*
 * Turns an error code into text for the page, choosing a fixed sentence by its errno value and
 * otherwise using the library's message.
 */
#include "services/support/error_text.hpp"

#include <cerrno>

namespace shell {

std::string describe_error(const std::error_code& error) {
    // Only in these two categories is the value an errno; the same number in another category may
    // mean something else.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
            case ENOSPC:
                return "ディスクの空き容量が足りません";
            case EDQUOT:
                return "ディスクの使用量の上限に達しました";
            case EACCES:
            case EPERM:
                return "アクセスが拒否されました";
            case EROFS:
                return "書き込みできない場所です";
            case ENOENT:
                return "ファイルまたはフォルダが見つかりません";
            case ENOTDIR:
                return "フォルダではありません";
            case ENAMETOOLONG:
                return "ファイル名が長すぎます";
            case EIO:
                return "入出力エラーが発生しました";
            case EEXIST:
                return "同じ名前のものがすでにあります";
            default:
                break;
        }
    }
    // For example, EINTR on Linux ends in "(4)".
    return error.message() + " (" + std::to_string(error.value()) + ")";
}

std::string describe_errno(int number) { return describe_error({number, std::generic_category()}); }

}  // namespace shell
