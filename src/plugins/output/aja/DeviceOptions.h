#ifndef AJAOUTPUT_DEVICEOPTIONS_H
#define AJAOUTPUT_DEVICEOPTIONS_H

#include <boost/program_options.hpp>

#include <string>
#include <vector>

namespace AjaOutput {

// The device's options, in the order the help lists them.
const boost::program_options::options_description& deviceOptions();

// The option an environment variable stands for, or "" for any other variable.
std::string mapToEnvVar(const std::string& name);

// Parses the host's words, then the mapped environment variables (a switch
// variable turns its switch on whatever its value). The words win over the
// environment. Problems are printed as one "ERROR: AJA_ARGS: " line each; what
// was stored before a problem is kept.
boost::program_options::variables_map parseDeviceOptions(const std::vector<std::string>& args);

} // namespace AjaOutput

#endif
