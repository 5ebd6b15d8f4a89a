// The launcher's URL handling: the syntax check, and the rules it keeps for
// every input: a URL that passes holds no space, control character or
// non-ASCII byte and makes a URL object; a log text holds no control character.
#include <SilentStreams.h>
#include <XQLinkURL.h>

#include <Foundation/NSAutoreleasePool.h>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const unsigned char c : printable(text))
        if (c < 0x20 || c == 0x7F) std::abort();
    if (!isWellFormedURL(text)) return 0;
    for (const unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F) std::abort();
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    if (!wellFormedURL(NSString::stringWithUTF8String(text.c_str()))) std::abort();
    pool->drain();
    return 0;
}
