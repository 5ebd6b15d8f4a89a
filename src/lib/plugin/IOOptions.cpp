#include "ZolPlugin/IOOptions.h"

#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace ZolPlugin {

void IOOptions::addTo(po::options_description& options)
{
    options.add_options()
        ("ioMethod", po::value<int>(&method)->default_value(method), "I/O Method")
        ("ioSize", po::value<int>(&size)->default_value(size), "I/O Max async read size")
        ("ioMaxAsync", po::value<int>(&maxAsync)->default_value(maxAsync), "I/O Max ASync Requests");
}

} // namespace ZolPlugin
