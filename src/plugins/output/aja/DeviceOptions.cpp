/*
 * Turns the host's argument words and a fixed set of environment variables into one map of device
 * options. The environment is first rewritten as command-line words, so both sources go through
 * the same parser and the same option table. That table also tells the rewriting step which
 * options carry a value. Parsing order settles conflicts, and errors are printed here instead of
 * reaching the caller.
 */
#include "DeviceOptions.h"

#include <ZolPlugin/Options.h>
#include <cstdlib>
#include <iostream>

extern char** environ;

namespace AjaOutput {

namespace po = boost::program_options;

const po::options_description& deviceOptions()
{
    // Built once, on the first call, and shared from then on, so the returned reference stays
    // valid and both parsing passes see the same table. Options with a default, such as
    // ring-buffer-size with 4, appear in a successfully stored map even when nobody gave them.
    static const po::options_description description = [] {
        po::options_description options("AJA NTV2 Device Options");
        options.add_options()("help,h", "Usage Message")("verbose,v", "Verbose")(
            "rec601", "Use Rec.601 Color Matrix (default is Rec.709)")(
            "limiting-broadcast-range", "Force limiting to broadcast video range")(
            "limiting-legal-range", "Force limiting to legal SDI range")(
            "limiting-full-range", "Force limiting to full SDI range (no limiting)")(
            "profile,p", "Output Debugging Profile (zol_aja_profile_<ID>.dat)")(
            "method,m", po::value<std::string>(), "Method (ipbo, ppbo, basic)")("flip", "Flip Image Orientation")(
            "hdmi-stereo-mode", po::value<std::string>(),
            "HDMI stereo mode (side-by-side, top-and-bottom, or frame-packed)")(
            "hdmi-hdr-metadata", po::value<std::string>(),
            "HDMI HDR Metadata - comma-separated values: "
            "rx,ry,gx,gy,bx,by,wx,wy,minML,maxML,mCLL,mFALL,eotf,smdID")(
            "no-set-desired-frame", "Don't set desiredFrame field in transfer struct")(
            "enable-hardware-pause", "Enable hardware pause states")(
            "allow-segmented-transfer", "Enable segmented DMA transfers")(
            "simple-routing", "Omit all but minimal routing requirements")(
            "ring-buffer-size,s", po::value<int>()->default_value(4), "Ring Buffer Size")(
            "acquire", "Acquire device from AJA control panel (which is the default)")(
            "no-acquire,n", "Do not attempt to acquire device from AJA control panel")(
            "no-aquire", "Deprecated. Please use no-acquire instead")(
            "level-a,a", "Enable Level A timing where possible.")(
            "disable-tasks", "Set card control to 'Disable tasks' mode.")(
            "hdmi-output-bit-depth-override", po::value<int>()->default_value(0),
            "HDMI Output Bit Depth override - (0=Same as Video Output data format)");
        return options;
    }();
    return description;
}

std::string mapToEnvVar(const std::string& name)
{
    static const std::pair<const char*, const char*> names[] = {
        {"ZOL_AJA_HELP", "help"},
        {"ZOL_AJA_VERBOSE", "verbose"},
        {"ZOL_AJA_REC601_MATRIX", "rec601"},
        {"ZOL_AJA_PROFILE", "profile"},
        {"ZOL_AJA_METHOD", "method"},
        {"ZOL_AJA_FLIP", "flip"},
        {"ZOL_AJA_ENABLE_HARDWARE_PAUSE", "enable-hardware-pause"},
        {"ZOL_AJA_RING_BUFFER_SIZE", "ring-buffer-size"},
        {"ZOL_AJA_ACQUIRE", "acquire"},
        {"ZOL_AJA_NO_AQUIRE", "no-acquire"},
        {"ZOL_AJA_NO_ACQUIRE", "no-acquire"},
        {"ZOL_AJA_LEVEL_A", "level-a"},
        {"ZOL_AJA_DISABLE_TASKS", "disable-tasks"},
        {"ZOL_AJA_HDMI_HDR_METADATA", "hdmi-hdr-metadata"},
        {"ZOL_AJA_HDMI_OUTPUT_BIT_DEPTH_OVERRIDE", "hdmi-output-bit-depth-override"},
    };
    // The match is exact and case-sensitive. Two variable spellings lead to no-acquire, and an
    // unknown name gives the empty string, which environmentWords takes as the sign to skip the
    // entry.
    for (const auto& entry : names)
        if (name == entry.first) return entry.second;
    return std::string();
}

namespace {

// The mapped environment variables as command-line words.
std::vector<std::string> environmentWords()
{
    std::vector<std::string> words;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const std::string text = *entry;
        // Cutting at the first equals sign leaves later ones in the value.
        const size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string option = mapToEnvVar(text.substr(0, equals));
        if (option.empty()) continue;
        const po::option_description* described = deviceOptions().find_nothrow(option, false);
        // The option table decides the form of the word: ZOL_AJA_RING_BUFFER_SIZE=6 becomes
        // --ring-buffer-size=6, while ZOL_AJA_FLIP=0 becomes a bare --flip, because the parser
        // rejects a value on a switch.
        const bool takesValue = described && described->semantic()->max_tokens() > 0;
        words.push_back("--" + option + (takesValue ? "=" + text.substr(equals + 1) : std::string()));
    }
    return words;
}

void parseInto(po::variables_map& values, const std::vector<std::string>& words)
{
    // A later store does not replace a value given explicitly in an earlier one, but it does
    // replace a default. This is what lets the environment change the ring size when the host's
    // words leave it out.
    po::store(po::command_line_parser(words).options(deviceOptions()).run(), values);
}

} // namespace

po::variables_map parseDeviceOptions(const std::vector<std::string>& args)
{
    po::variables_map values;
    try
    {
        // The host's words must go first to take precedence. If they fail to parse, nothing has
        // been stored yet, so the result lacks the environment's values and the defaults too;
        // callers should check that an option is present before reading it.
        parseInto(values, args);
        parseInto(values, environmentWords());
        po::notify(values);
    }
    catch (const std::exception& error)
    {
        std::cout << "ERROR: AJA_ARGS: " << ZolPlugin::optionErrorText(error) << std::endl;
    }
    catch (...)
    {
        std::cout << "ERROR: AJA_ARGS: exception" << std::endl;
    }
    return values;
}

} // namespace AjaOutput
