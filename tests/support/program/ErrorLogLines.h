// The error log of the program folder a test set up (ScopedProgramFolder), read back line by line
// without the date in front: what tests of a refusal's log line look at.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Removes the log, so that what follows starts it afresh.
void ClearErrorLog();
// The log's lines without their "YYYY-MM-DD hh:mm -- " prefix; none when there is no log.
std::vector<std::string> ErrorLogLines();
// The lines joined by '\n', for a failing test's message.
std::string ErrorLogText();

}  // namespace testsupport
