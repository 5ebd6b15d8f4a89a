/*
 * Turns device arguments and environment variables into a DeckLinkOptions value. The option names
 * declared to the parser are also the targets of the environment map and the keys read back
 * afterwards, so a renamed option must change in all three places.
 */
#include "DeckLinkOptions.h"

#include <ZolPlugin/Options.h>
#include <boost/program_options.hpp>

#include <iostream>
#include <map>

namespace BmdOutput {

namespace po = boost::program_options;

std::string mapToEnvVar(const std::string& variable)
{
    // Two of the names are spelled this way on purpose: they are the ones users set.
    static const std::map<std::string, std::string> options = {
        {"ZOL_BLACKMAGIC_HELP", "help"},
        {"ZOL_BLAKCMAGIC_VERBOSE", "verbose"},
        {"ZOL_BLAKCMAGIC_METHOD", "method"},
        {"ZOL_BLACKMAGIC_RING_BUFFER_SIZE", "ring-buffer-size"},
        {"ZOL_BLACKMAGIC_HDMI_HDR_METADATA", "hdmi-hdr-metadata"}};
    // Names match exactly, including case; an empty result marks a variable as none of these
    // options.
    const auto found = options.find(variable);
    return found == options.end() ? "" : found->second;
}

DeckLinkOptions readDeckLinkOptions(const std::vector<std::string>& args)
{
    po::options_description description("BlackMagic Device Options");
    description.add_options()("help,h", "Usage Message")("verbose,v", "Verbose")(
        "method,m", po::value<std::string>(), "Method (ipbo, basic)")(
        "ring-buffer-size,s", po::value<int>()->default_value(5), "Ring Buffer Size")(
        "hdmi-hdr-metadata", po::value<std::string>(),
        "HDMI HDR Metadata - comma-separated values - all floats except eotf which is an int: "
        "rx,ry,gx,gy,bx,by,wx,wy,minML,maxML,mCLL,mFALL,eotf");
    const po::variables_map values =
        ZolPlugin::parseDeviceOptions(description, args, mapToEnvVar, "BlackMagic_ARGS");
    // Printing the help does not end the call; the options are still read and returned.
    if (values.count("help")) std::cout << "\n" << description << "\n" << std::flush;

    DeckLinkOptions options;
    options.verbose = values.count("verbose") > 0;
    // The fallback is given twice, here by the parser's default and in the struct for when parsing
    // stopped early, so keep the two equal.
    if (values.count("ring-buffer-size")) options.ringBufferSize = values["ring-buffer-size"].as<int>();
    // Only the exact word "basic" selects plain reads.
    options.basicReadback = values.count("method") && values["method"].as<std::string>() == "basic";
    if (values.count("hdmi-hdr-metadata")) options.hdrMetadata = values["hdmi-hdr-metadata"].as<std::string>();
    return options;
}

} // namespace BmdOutput
