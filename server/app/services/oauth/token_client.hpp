#pragma once
// The token exchanges with a provider: the code of a finished sign-in for a refresh token, and a
// refresh token for a fresh access token (which Microsoft may answer with a new refresh token).
// Each blocks the calling thread for up to 30 seconds per call; call with no transaction open.
//
// A refusal, an answer that is not a token answer, or a sign-in without a refresh token throws
// OAuthError with a text for the user; no answer at all throws mail::MailError "ConnectionError".
#include <string>

#include "app/services/oauth/provider.hpp"
#include "app/services/oauth/sign_in.hpp"

namespace kovanta::oauth {

inline constexpr const char* kNoRefreshTokenError =
    "リフレッシュトークンを取得できませんでした（もう一度連携してください）";

// Redeems the authorization code (sent with the same `redirect` as the sign-in) and returns the
// sign-in to store: the refresh token and the address the access token belongs to.
SignIn exchange_code(const Provider& provider, const std::string& redirect,
                     const std::string& code);

struct AccessGrant {
    std::string access_token;
    SignIn sign_in;        // the stored one, with the refresh token replaced when a new one came
    bool rotated = false;  // a new refresh token came: store sign_in before anything else
};
AccessGrant access_token(const Provider& provider, const SignIn& sign_in);

// The signed-in address: Gmail's OpenID user information `email`, Graph's /me `mail` or else
// `userPrincipalName`. Empty when the provider refuses or cannot be reached: the sign-in stands
// without it.
std::string signed_in_address(const Provider& provider, const std::string& access_token);

}  // namespace kovanta::oauth
