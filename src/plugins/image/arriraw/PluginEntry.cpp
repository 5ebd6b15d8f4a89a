// Entry points of the ARRI raw image plug-in.
#include "ARI/IOari.h"

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>
#include <ZolPlugin/Options.h>

#include <iostream>
#include <string>

// Builds the plug-in in three steps: declare the options, let IOARI_ARGS override their defaults,
// then pass the values that differ from "not set" to the new object as attributes. The caller owns
// the result and gives it back through destroy().
ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    namespace po = boost::program_options;
    std::string debayer = "ADA_5_SW", colorspace = "LogC_WideGamut", downScaleMode;
    float anamorphFactor = 0.0f, downfactor = 0.0f, downsqueeze = 0.0f;
    // -999 marks sharpness as not given; for the other numbers here 0 has that role.
    int sharpness = -999, downcrispness = 0, proxyfactor = 0, iso = 0, threads = 0, colorimetric = 0;
    ZolPlugin::IOOptions io(ZolFB::StreamingFrameBufferIO::StandardIO);
    po::options_description options("");
    options.add_options()("debayer", po::value(&debayer)->default_value(debayer), "Debayer mode")(
        "colorspace", po::value(&colorspace)->default_value(colorspace), "Decode color space")(
        "downScaleMode", po::value(&downScaleMode)->default_value(""), "Down scale mode")(
        "anamorphFactor", po::value(&anamorphFactor)->default_value(0.0f), "Down scale anamorphic factor/squeeze")(
        "sharpness", po::value(&sharpness)->default_value(-999), "Down scale sharpness")(
        "downfactor", po::value(&downfactor)->default_value(0.0f), "*** DEPRECATED: Use 'downScaleMode'. ***")(
        "downsqueeze", po::value(&downsqueeze)->default_value(0.0f), "*** DEPRECATED: Use 'anamorphFactor'. ***")(
        "downcrispness", po::value(&downcrispness)->default_value(0), "*** DEPRECATED: 'sharpness'. ***")(
        "proxyfactor", po::value(&proxyfactor)->default_value(0), "")("iso", po::value(&iso)->default_value(0), "ISO")(
        "threads", po::value(&threads)->default_value(0),
        "Specify the number of threads to use pre frame during decoding")(
        "enableColorimetricMode", po::value(&colorimetric)->default_value(0),
        "Enable colorimetric reproduction of scene (true linear data).");
    // The shared I/O options must join the description before parsing, since the constructor call
    // below takes its method, size and async limit from them.
    io.addTo(options);
    ZolPlugin::parseOptionsVariable("IOARI_ARGS", options, std::cout);

    auto* plugin = new ZolFB::IOari(ZolFB::StreamingFrameBufferIO::IOType(io.method), size_t(io.size), io.maxAsync);
    if (!debayer.empty()) plugin->setStringAttribute("debayer", debayer);
    if (!colorspace.empty()) plugin->setStringAttribute("colorspace", colorspace);
    // With 0 the constructor's own default thread count stays in force.
    if (threads != 0) plugin->setThreads(threads);
    // The deprecated options take effect as a group: if one of the three is 0, none of them is
    // applied.
    if (downcrispness != 0 && downfactor != 0.0f && downsqueeze != 0.0f)
    {
        plugin->setDoubleAttribute("downsamplingFactor", downfactor);
        plugin->setDoubleAttribute("downsamplingSqueeze", downsqueeze);
        plugin->setIntAttribute("downsamplingCrispness", downcrispness);
    }
    // Applied after the deprecated group, so a given anamorphFactor or sharpness replaces what
    // downsqueeze or downcrispness has just stored in the same member.
    if (!downScaleMode.empty()) plugin->setStringAttribute("downScaleMode", downScaleMode);
    if (anamorphFactor != 0.0f) plugin->setDoubleAttribute("anamorphFactor", anamorphFactor);
    // Lets values from 1 upwards through, which also filters out the -999 marker.
    if (sharpness >= 1) plugin->setIntAttribute("sharpness", sharpness);
    // The setter clamps to 0..3, so an option value of 5 is stored as 3.
    if (proxyfactor != 0) plugin->setIntAttribute("proxyFactor", proxyfactor);
    if (iso != 0) plugin->setIntAttribute("iso", iso);
    if (colorimetric != 0) plugin->setIntAttribute("enableColorimetricMode", colorimetric);
    return plugin;
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
