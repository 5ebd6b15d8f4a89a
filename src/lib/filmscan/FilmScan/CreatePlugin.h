#ifndef FILMSCAN_CREATEPLUGIN_H
#define FILMSCAN_CREATEPLUGIN_H

#include <ZolFB/StreamingFrameBufferIO.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <cstddef>
#include <iostream>
#include <string>

namespace ZolFB {
namespace FilmScan {

// What `create` does in the DPX and Cineon plug-ins: read their option
// variable (useChromaticities, format and the three I/O settings; defaults
// kept on any error) and construct the plug-in object with it.
template <typename IO>
FrameBufferIO* createPlugin(const char* variable, const char* formatHelp)
{
    namespace po = boost::program_options;
    int useChromaticities = 0;
    std::string format = "RGBA8";
    ZolPlugin::IOOptions io(StreamingFrameBufferIO::StandardIO);

    po::options_description options("");
    options.add_options()
        ("useChromaticities", po::value<int>(&useChromaticities)->default_value(useChromaticities),
         "Respect file chromaticities")
        ("format", po::value<std::string>(&format)->default_value(format), formatHelp);
    io.addTo(options);
    ZolPlugin::parseOptionsVariable(variable, options, std::cout);

    return new IO(format, useChromaticities != 0, StreamingFrameBufferIO::IOType(io.method), size_t(io.size),
                  io.maxAsync);
}

} // namespace FilmScan
} // namespace ZolFB

#endif
