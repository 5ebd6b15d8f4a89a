// The typed-property reader on text files: scanner, parser and the
// description they build.
#include "QelReads.h"

#include <Qel/Reader.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::readQel(data, size, Qel::Reader::TEXTONLY);
    return 0;
}
