#include "SilentStreams.h"

#include <cstdio>
#include <iostream>

namespace ZolFuzz {

void silenceStandardStreams()
{
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
    std::clog.rdbuf(nullptr);
    // C stdio too: the FILE pointers move to /dev/null while descriptors 1
    // and 2 stay open for the sanitizer's and the fuzzer's reports.
    if (std::FILE* null = std::fopen("/dev/null", "w"))
    {
        stdout = null;
        stderr = null;
    }
}

} // namespace ZolFuzz
