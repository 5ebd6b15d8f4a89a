#ifndef CALLLOG_CALLLOG_H
#define CALLLOG_CALLLOG_H

#include <string>

namespace CallLog {

// Appends `line` and a line break to the file named by the environment
// variable `variable`, when that is set and not empty: how a stand-in shows a
// test the calls it received. Lines of concurrent callers do not mix.
void append(const char* variable, const std::string& line);

} // namespace CallLog

#endif
