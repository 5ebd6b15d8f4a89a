/*
 * Turns the host's arguments and the environment into one NDIOptions value. The option list and
 * the variable mapping both go to the shared parser, and the stored results are then copied into
 * plain fields for the device's open().
 */
#include "NDIOptions.h"

#include <ZolPlugin/Options.h>
#include <boost/program_options.hpp>

#include <iostream>

namespace po = boost::program_options;

namespace NDI {

std::string mapToEnvVar(const std::string& variable)
{
    // The results must match the long option names declared in readOptions(): XQ_NDI_METHOD set to
    // "basic" acts like --method basic.
    if (variable == "XQ_NDI_HELP") return "help";
    if (variable == "XQ_NDI_VERBOSE") return "verbose";
    if (variable == "XQ_NDI_METHOD") return "method";
    if (variable == "XQ_NDI_RING_BUFFER_SIZE") return "ring-buffer-size";
    return "";
}

NDIOptions readOptions(const std::vector<std::string>& args)
{
    po::options_description description("NDI Device Options");
    description.add_options()
        ("help,h", "Usage Message")
        ("verbose,v", "Verbose")
        ("method,m", po::value<std::string>(), "Method (ipbo, basic)")
        ("ring-buffer-size,s", po::value<int>()->default_value(defaultRingBufferSize), "Ring Buffer Size");

    const po::variables_map vm = ZolPlugin::parseDeviceOptions(description, args, mapToEnvVar, "DNI_ARGS");

    // Printing the help does not end the call; the options are still read and returned.
    if (vm.count("help")) std::cout << std::endl << description << std::endl;

    NDIOptions options;
    options.verbose = vm.count("verbose") > 0;
    // The default counts as a stored value, so this is also true when nobody gave a size, and the
    // line printed then says 5.
    if (vm.count("ring-buffer-size"))
    {
        options.hasRingBufferSize = true;
        options.ringBufferSize = vm["ring-buffer-size"].as<int>();
        std::cout << "INFO: ringbuffer size " << options.ringBufferSize << std::endl;
    }
    // The comparison is exact: "ipbo", "Basic" or no method at all keep pixel buffers on.
    if (vm.count("method") && vm["method"].as<std::string>() == "basic")
    {
        options.usePBO = false;
        std::cout << "INFO: using basic readback" << std::endl;
    }
    else
    {
        std::cout << "INFO: using PBOs with immediate copy" << std::endl;
    }
    return options;
}

} // namespace NDI
