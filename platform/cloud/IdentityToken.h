#pragma once
// Reading a claim of an identity token (a JWT) without checking its
// signature: the token comes straight from the sign-in service over TLS and
// is only used to name the user's folder.

#include <string>

namespace tavrin::cloud {

// The payload's string claim; false with a readable reason in error for a
// token that is not three dot-separated parts, a payload that is not
// base64url JSON, a missing claim or one that is not a string.
bool ReadTokenClaim(const std::string& token, const std::string& claim, std::string& value,
                    std::string& error);

// Base64url (also accepting standard base64), padding optional; false for
// characters outside the alphabet or an impossible length.
bool DecodeBase64Url(const std::string& text, std::string& bytes);

}  // namespace tavrin::cloud
