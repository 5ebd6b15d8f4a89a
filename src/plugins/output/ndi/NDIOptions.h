#ifndef NDI_NDIOPTIONS_H
#define NDI_NDIOPTIONS_H

// The options of the NDI device, read at open from the host's argument list
// and then from XQ_NDI_* environment variables (the argument list wins).

#include <string>
#include <vector>

namespace NDI {

const int defaultRingBufferSize = 5;

struct NDIOptions
{
    bool verbose = false;
    bool hasRingBufferSize = false; // false only when parsing failed before anything was stored
    int ringBufferSize = defaultRingBufferSize;
    bool usePBO = true; // method is anything but exactly "basic"
};

// Errors are reported on standard output ("ERROR: DNI_ARGS: ...") and what
// was read before them is kept; `help` prints the option list.
NDIOptions readOptions(const std::vector<std::string>& args);

// The option an environment variable sets, or "" for any other variable.
std::string mapToEnvVar(const std::string& variable);

} // namespace NDI

#endif
