// The string resources the document shows by number (the Russian text at the English id + 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// The text of string resource id; none when the program has no such string.
std::optional<std::u16string> FindDocString(uint32_t id);

// A notification's identity: "{XXXXXXXX-3C1E-4C25-A7AD-91F6291BA6B8}" with the counter first.
std::u16string NotificationIdentity(uint32_t counter);

}  // namespace shell
