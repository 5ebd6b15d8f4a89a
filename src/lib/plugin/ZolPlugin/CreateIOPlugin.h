#ifndef ZOLPLUGIN_CREATEIOPLUGIN_H
#define ZOLPLUGIN_CREATEIOPLUGIN_H

#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <cstddef>
#include <iostream>

namespace ZolPlugin {

// What `create` does in an image plug-in whose only options are the streaming
// I/O settings: read them from `variable` (defaults kept on any error) and
// construct the plug-in object IO(ioMethod, ioSize, ioMaxAsync).
template <typename IO>
IO* createIOPlugin(const char* variable)
{
    IOOptions io(IO::StandardIO);
    boost::program_options::options_description options("");
    io.addTo(options);
    parseOptionsVariable(variable, options, std::cout);
    return new IO(typename IO::IOType(io.method), size_t(io.size), io.maxAsync);
}

} // namespace ZolPlugin

#endif
