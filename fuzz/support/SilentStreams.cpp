#include "SilentStreams.h"

#include <iostream>

namespace ZolFuzz {

void silenceStandardStreams()
{
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
    std::clog.rdbuf(nullptr);
}

} // namespace ZolFuzz
