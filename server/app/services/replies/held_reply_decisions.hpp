#pragma once
// The user's decision on a reply held as 「要確認の返信」. 「配信停止にする」 lists both addresses
// as a stop reply would and logs 配信停止; 「送信を続ける」 lifts the hold and logs 警告解除.
// Either way the held reply is gone and mail that waited on it is free again (or stopped). Through
// the request's transaction; the caller commits. Throws ApiError 404 when the reply is not held
// (never was, or was decided already).
#include <string>

#include "app/access/ctx.hpp"

namespace kovanta::replies {

inline constexpr const char* kHeldReplyMissing = "確認待ちの返信が見つかりません";

void stop_after_reply(Ctx& ctx, const std::string& held_id);
void continue_after_reply(Ctx& ctx, const std::string& held_id);

}  // namespace kovanta::replies
