// The DeckLink device's hdmi-hdr-metadata text, and the rules it keeps for
// every input: it parses exactly when twelve commas separate its thirteen
// fields, and the parsed values always dump as thirteen lines.
#include <HDRMetadata.h>
#include <SilentStreams.h>

#include <algorithm>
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
    BmdOutput::HDRMetadata metadata;
    const bool parsed = BmdOutput::parseHDRMetadata(text, metadata);
    if (parsed != (std::count(text.begin(), text.end(), ',') >= 12)) std::abort();
    const std::string dump = BmdOutput::dumpHDRMetadata(metadata);
    if (std::count(dump.begin(), dump.end(), '\n') != 13) std::abort();
    return 0;
}
