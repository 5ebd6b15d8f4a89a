#ifndef ZOLUTIL_PROCESS_H
#define ZOLUTIL_PROCESS_H

namespace ZolUtil {

// The id of this process.
int processID();

// Names the calling thread, as debuggers and `ps -L` show it (the system keeps
// the first 15 bytes).
void setThreadName(const char* name);

} // namespace ZolUtil

#endif
