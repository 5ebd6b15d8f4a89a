// The typed-property reader on binary (and gzip-compressed) files.
#include "QelReads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::readQel(data, size, 0);
    return 0;
}
