#ifndef ZOLGLYPHDRAW_THREADKEY_H
#define ZOLGLYPHDRAW_THREADKEY_H

#include <pthread.h>

namespace ZolGlyphDraw {

// Creates a thread-specific key without a destructor (a thread's value
// outlives the thread). On failure prints one error line naming the caller on
// standard output and returns false.
bool createThreadKey(pthread_key_t& key, const char* function, const char* file, int line);

} // namespace ZolGlyphDraw

#endif
