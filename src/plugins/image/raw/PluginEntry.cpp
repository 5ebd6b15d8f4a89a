// Entry points of the camera raw image plug-in.
#include <RAW/IOraw.h>

#include <ZolPlugin/Export.h>
#include <ZolPlugin/Options.h>

#include <iostream>

// Each option writes into the local it is bound to, so the locals must outlive the parsing, and an
// option that is not given keeps its initial value. The caller owns the returned object and hands
// it back to destroy.
ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    namespace po = boost::program_options;
    // Both -1 values are markers that IOraw resolves: threads in its constructor, scale anew for
    // each image read.
    int threads = -1;
    double scale = -1.0;
    std::string primaries = "sRGB";
    int bruteForce = 0;
    po::options_description options("");
    options.add_options()("threads", po::value<int>(&threads)->default_value(threads),
                          "Specify the number of threads to use")(
        "scale", po::value<double>(&scale)->default_value(scale), "Scaling factor used to normalize raw data")(
        "primaries", po::value<std::string>(&primaries)->default_value(primaries),
        "Set the primaries to use for the RAW source")(
        "bruteForce", po::value<int>(&bruteForce)->default_value(bruteForce), "Attempt to load any file extension");
    ZolPlugin::parseOptionsVariable("IORAW_ARGS", options, std::cout);
    return new ZolFB::IOraw(threads, scale, primaries, bruteForce != 0);
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
