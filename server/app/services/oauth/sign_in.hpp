#pragma once
// A stored sign-in with a provider: the credential value of "gmail" or "m365".
#include <string>

namespace kovanta::oauth {

struct SignIn {
    std::string refresh_token;
    std::string email;  // the signed-in address; may be empty

    bool operator==(const SignIn&) const = default;
};

// {"refresh_token": ..., "email": ...}, non-ASCII characters written as they are.
std::string dumps(const SignIn& sign_in);

// The sign-in held by a stored value; fields that are missing or not texts read as empty, and so
// does a value that is not a JSON object.
SignIn read_sign_in(const std::string& value);

}  // namespace kovanta::oauth
