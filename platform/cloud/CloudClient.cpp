#include "platform/cloud/CloudClient.h"

#include "platform/cloud/HttpCall.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace tavrin::cloud {

namespace {

using nlohmann::json;

// The service's error text: "message" or "Message" of a JSON error, the
// <Message> of an XML one, else the status.
std::string ServiceMessage(const HttpReply& reply) {
  if (!reply.sent) return reply.transportError;
  const json body = json::parse(reply.body, nullptr, false);
  if (!body.is_discarded() && body.is_object()) {
    for (const char* key : {"message", "Message"}) {
      const auto found = body.find(key);
      if (found != body.end() && found->is_string()) return found->get<std::string>();
    }
    const auto type = body.find("__type");
    if (type != body.end() && type->is_string()) return type->get<std::string>();
  }
  const size_t open = reply.body.find("<Message>");
  const size_t close = reply.body.find("</Message>");
  if (open != std::string::npos && close != std::string::npos && close > open)
    return reply.body.substr(open + 9, close - open - 9);
  return "the service answered with status " + std::to_string(reply.status);
}

CallResult JsonCall(const std::string& host, const std::string& target, const json& request, json& answer) {
  HttpRequest call;
  call.host = host;
  call.headers = {"Content-Type: application/x-amz-json-1.1", "X-Amz-Target: " + target};
  call.body = request.dump();
  const HttpReply reply = Perform(call);
  if (!reply.sent || reply.status != 200) return {false, ServiceMessage(reply)};
  answer = json::parse(reply.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return {false, "the service's answer is not JSON"};
  return {true, {}};
}

std::string StringAt(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

CallResult InitiateAuth(const std::string& region, const std::string& clientId, const std::string& user,
                        const std::string& password, std::string& idToken) {
  const json request = {{"AuthFlow", "USER_PASSWORD_AUTH"},
                        {"ClientId", clientId},
                        {"AuthParameters", {{"USERNAME", user}, {"PASSWORD", password}}}};
  json answer;
  const CallResult result = JsonCall("cognito-idp." + region + ".amazonaws.com",
                                     "AWSCognitoIdentityProviderService.InitiateAuth", request, answer);
  if (!result.ok) return result;
  idToken.clear();
  const auto found = answer.find("AuthenticationResult");
  if (found != answer.end() && found->is_object()) idToken = StringAt(*found, "IdToken");
  return result;
}

std::string LoginProviderName(const std::string& region, const std::string& userPoolId) {
  return "cognito-idp." + region + ".amazonaws.com/" + userPoolId;
}

CallResult GetIdentityId(const std::string& region, const std::string& identityPoolId,
                         const std::string& loginProvider, const std::string& idToken,
                         std::string& identityId) {
  const json request = {{"IdentityPoolId", identityPoolId}, {"Logins", {{loginProvider, idToken}}}};
  json answer;
  const CallResult result = JsonCall("cognito-identity." + region + ".amazonaws.com",
                                     "AWSCognitoIdentityService.GetId", request, answer);
  if (result.ok) identityId = StringAt(answer, "IdentityId");
  return result;
}

CallResult GetCredentialsForIdentity(const std::string& region, const std::string& identityId,
                                     const std::string& loginProvider, const std::string& idToken,
                                     StorageCredentials& credentials) {
  const json request = {{"IdentityId", identityId}, {"Logins", {{loginProvider, idToken}}}};
  json answer;
  const CallResult result = JsonCall("cognito-identity." + region + ".amazonaws.com",
                                     "AWSCognitoIdentityService.GetCredentialsForIdentity", request, answer);
  if (!result.ok) return result;
  credentials = {};
  const auto found = answer.find("Credentials");
  if (found != answer.end() && found->is_object()) {
    credentials.accessKeyId = StringAt(*found, "AccessKeyId");
    credentials.secretKey = StringAt(*found, "SecretKey");
    credentials.sessionToken = StringAt(*found, "SessionToken");
  }
  return result;
}

std::string EncodeObjectKey(const std::string& key) {
  std::string out;
  for (const unsigned char c : key) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

CallResult PutObject(const std::string& region, const std::string& bucket, const std::string& key,
                     const std::string& body, const std::string& contentType,
                     const StorageCredentials& credentials) {
  const SigningKeys keys{"aws:amz:" + region + ":s3", credentials.accessKeyId, credentials.secretKey};
  HttpRequest call;
  call.method = "PUT";
  call.host = bucket + ".s3." + region + ".amazonaws.com";
  call.path = "/" + EncodeObjectKey(key);
  call.headers = {"Content-Type: " + contentType, "x-amz-content-sha256: UNSIGNED-PAYLOAD",
                  "x-amz-security-token: " + credentials.sessionToken};
  call.body = body;
  call.signing = &keys;
  const HttpReply reply = Perform(call);
  if (!reply.sent || reply.status / 100 != 2) return {false, ServiceMessage(reply)};
  return {true, {}};
}

}  // namespace tavrin::cloud
