#ifndef ZOL_FILMSCANPLUGINENTRY_H
#define ZOL_FILMSCANPLUGINENTRY_H

#include <ZolFB/StreamingFrameBufferIO.h>
#include <ZolPlugin/Options.h>

#include <cstddef>
#include <iostream>
#include <string>

namespace ZolFB {

// What `create` does in the DPX and Cineon plug-ins: read their option
// variable (useChromaticities, format and the three I/O settings; defaults
// kept on any error) and construct the plug-in object with it.
template <typename IO>
FrameBufferIO* createFilmScanPlugin(const char* variable, const char* formatHelp)
{
    namespace po = boost::program_options;
    int useChromaticities = 0;
    std::string format = "RGBA8";
    int ioMethod = 0;
    int ioSize = 61440;
    int ioMaxAsync = 16;

    po::options_description options("");
    options.add_options()
        ("useChromaticities", po::value<int>(&useChromaticities)->default_value(useChromaticities),
         "Respect file chromaticities")
        ("format", po::value<std::string>(&format)->default_value(format), formatHelp)
        ("ioMethod", po::value<int>(&ioMethod)->default_value(ioMethod), "I/O Method")
        ("ioSize", po::value<int>(&ioSize)->default_value(ioSize), "I/O Max async read size")
        ("ioMaxAsync", po::value<int>(&ioMaxAsync)->default_value(ioMaxAsync), "I/O Max ASync Requests");
    ZolPlugin::parseOptionsVariable(variable, options, std::cout);

    return new IO(format, useChromaticities != 0, StreamingFrameBufferIO::IOType(ioMethod),
                  size_t(ptrdiff_t(ioSize)), ioMaxAsync);
}

} // namespace ZolFB

#endif
