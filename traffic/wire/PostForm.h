// Posts a form body to the partner's data service and collects the reply text. The results are
// the exchange's own codes, which callers only tell apart from 0.
#pragma once

#include <string>

#include "platform/net/HttpPost.h"

namespace traffic {

inline constexpr char kDataRequestUserAgent[] = "OA data request";
inline constexpr size_t kMaxPostUrlChars = 511;

enum PostFormResult {
  kPostFormOk = 0,
  kPostFormMissing = 1,      // no URL or no body
  kPostFormBadUrl = 2,       // does not parse, too long, no host, or not http/https
  kPostFormNoClient = 3,     // the client could not be made
  kPostFormSendFailed = 4,   // no answer began
  kPostFormReadFailed = 5,   // the answer broke off, was too long, or its status was not 200
};

// url and body are 8-bit texts (null = missing); the reply's bytes are appended to *reply.
int PostForm(const char* url, const char* body, std::string* reply,
             const platform::HttpPostLimits& limits = {});

}  // namespace traffic
