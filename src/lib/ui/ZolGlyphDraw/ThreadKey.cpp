/*
 * Wraps pthread_key_create so that a failure becomes a false return and one printed line instead
 * of an error code.
 */
#include "ThreadKey.h"

#include <iostream>

namespace ZolGlyphDraw {

bool createThreadKey(pthread_key_t& key, const char* function, const char* file, int line)
{
    if (pthread_key_create(&key, nullptr) == 0) return true;
    std::cout << "ERROR: pthread_key_create failed: in " << function << ", " << file << ", line " << line
              << std::endl;
    return false;
}

} // namespace ZolGlyphDraw
