#pragma once
// Which failed e-mails may be approved again. A bounce, a refusal by the receiving side and a send
// interrupted on the wire (it may have arrived) are final; a failure of the own account or
// connection (no account, wrong password, host not found, time-out) is not. Pure; any thread.
#include <string_view>

namespace kovanta {

// `error` as the send queue or the bounce check stored it on the message.
bool may_resend(std::string_view error);

}  // namespace kovanta
