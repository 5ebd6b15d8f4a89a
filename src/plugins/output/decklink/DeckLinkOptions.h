#ifndef BMDOUTPUT_DECKLINKOPTIONS_H
#define BMDOUTPUT_DECKLINKOPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace BmdOutput {

// The device options of one open.
struct DeckLinkOptions
{
    bool verbose = false;
    // Plain reads instead of pixel-pack buffers ("basic"); any other method keeps the buffers.
    bool basicReadback = false;
    int ringBufferSize = 5;
    // HDMI HDR metadata text, when given.
    std::optional<std::string> hdrMetadata;
};

// The option an environment variable sets, or "" for a variable that is not an option.
std::string mapToEnvVar(const std::string& variable);

// Reads args (command-line form) and then the option variables, which only
// replace defaults. A parsing error is printed and what was read before it is
// kept; "help" prints the options on the standard output.
DeckLinkOptions readDeckLinkOptions(const std::vector<std::string>& args);

} // namespace BmdOutput

#endif
