/*
 * Checks the arguments and the URL, posts the body, and maps the platform's result to the form's
 * own codes.
 */
#include "traffic/wire/PostForm.h"

#include <cstring>

namespace traffic {

int PostForm(const char* url, const char* body, std::string* reply,
             const platform::HttpPostLimits& limits) {
  if (url == nullptr || body == nullptr || reply == nullptr) return kPostFormMissing;
  const std::string urlText(url);
  // The URL's length and form are checked before any request is made.
  if (urlText.size() > kMaxPostUrlChars || !platform::IsHttpUrl(urlText)) return kPostFormBadUrl;

  const platform::HttpAnswer answer =
      platform::HttpPost(urlText, std::string(body), kDataRequestUserAgent, limits);
  switch (answer.result) {
    case platform::HttpResult::kOk:
      // The body is appended whatever the status, but only status 200 counts as success.
      reply->append(answer.body);
      return answer.status == 200 ? kPostFormOk : kPostFormReadFailed;
    case platform::HttpResult::kBadUrl:
      return kPostFormBadUrl;
    case platform::HttpResult::kSetupFailed:
      return kPostFormNoClient;
    case platform::HttpResult::kSendFailed:
      return kPostFormSendFailed;
    case platform::HttpResult::kTimedOut:
      // A status of 0 means no answer began before time ran out.
      return answer.status == 0 ? kPostFormSendFailed : kPostFormReadFailed;
    case platform::HttpResult::kReceiveFailed:
    case platform::HttpResult::kTooLarge:
      return kPostFormReadFailed;
  }
  // Reached only for a result outside the listed cases.
  return kPostFormReadFailed;
}

}  // namespace traffic
