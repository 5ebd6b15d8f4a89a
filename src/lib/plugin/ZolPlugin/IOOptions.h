#ifndef ZOLPLUGIN_IOOPTIONS_H
#define ZOLPLUGIN_IOOPTIONS_H

#include <boost/program_options/options_description.hpp>

namespace ZolPlugin {

// The streaming I/O options of an image plug-in's option variable: "ioMethod"
// (the host's I/O type number), "ioSize" (bytes per read request) and
// "ioMaxAsync" (read requests in flight).
struct IOOptions
{
    static constexpr int defaultSize = 61440;
    static constexpr int defaultMaxAsync = 16;

    explicit IOOptions(int defaultMethod) : method(defaultMethod) {}

    // Adds the three options to `options`, each bound to its field, whose
    // value is the default.
    void addTo(boost::program_options::options_description& options);

    int method;
    int size = defaultSize;
    int maxAsync = defaultMaxAsync;
};

} // namespace ZolPlugin

#endif
