// Entry points of the DPX image plug-in.
#include "IOdpx.h"

#include <ZolPlugin/Options.h>

#include <iostream>

namespace po = boost::program_options;

extern "C" __attribute__((visibility("default"))) ZolFB::FrameBufferIO* create()
{
    int useChromaticities = 0;
    std::string format = "RGBA8";
    int ioMethod = 0;
    int ioSize = 61440;
    int ioMaxAsync = 16;

    po::options_description options("");
    options.add_options()
        ("useChromaticities", po::value<int>(&useChromaticities)->default_value(useChromaticities),
         "Respect file chromaticities")
        ("format", po::value<std::string>(&format)->default_value(format), "")
        ("ioMethod", po::value<int>(&ioMethod)->default_value(ioMethod), "I/O Method")
        ("ioSize", po::value<int>(&ioSize)->default_value(ioSize), "I/O Max async read size")
        ("ioMaxAsync", po::value<int>(&ioMaxAsync)->default_value(ioMaxAsync), "I/O Max ASync Requests");
    ZolPlugin::parseOptionsVariable("IODPX_ARGS", options, std::cout);

    return new ZolFB::IOdpx(format, useChromaticities != 0, ZolFB::StreamingFrameBufferIO::IOType(ioMethod),
                            size_t(ptrdiff_t(ioSize)), ioMaxAsync);
}

extern "C" __attribute__((visibility("default"))) void destroy(ZolFB::FrameBufferIO* object)
{
    delete object;
}
