// Names and messages the plug-ins spell wrongly on purpose: hosts and stored
// files use these spellings, so a correction would break them.
#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieInfo.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace
{

// True when the film-scan plug-in loaded with useChromaticities on in its
// option variable shows that setting as the bool attribute `name`.
bool isChromaticityAttribute(const char* plugin, const char* variable, const std::string& name)
{
    const ZolTest::ScopedEnv options(variable, "--useChromaticities 1");
    ZolTest::PluginLoader loader(plugin);
    return loader.object<ZolFB::FrameBufferIO>()->getBoolAttribute(name);
}

// True when a DPX file written with a vertical sample rate reads back with the
// rate under attribute `name`.
bool isDPXAttribute(const std::string& name)
{
    ZolTest::TempDir dir;
    ZolTest::PluginLoader loader("fmt_dpx");
    auto* io = loader.object<ZolFB::FrameBufferIO>();
    ZolFB::FrameBuffer image(2, 2, 3, ZolFB::FrameBuffer::USHORT, nullptr, nullptr, ZolFB::FrameBuffer::TOPLEFT);
    ZolFB::FrameBufferIO::WriteRequest request;
    request.parameters = {{"tv/vertical_sample_rate", "50"}};
    io->writeImage(image, dir.file("rate.dpx"), request);
    ZolFB::FBInfo info;
    io->getImageInfo(dir.file("rate.dpx"), info);
    return ZolTest::attributeText(info.proxy, name) == "50";
}

// True when `text` describes one of the DPX writer's parameters.
bool isDPXParameterDescription(const std::string& text)
{
    ZolTest::PluginLoader loader("fmt_dpx");
    for (const auto& parameter : loader.object<ZolFB::FrameBufferIO>()->fileTypes().at(0).encodeParameters)
        if (parameter.second == text) return true;
    return false;
}

// True when the first ProRes movie of the process makes the FFmpeg plug-in
// print `line` on standard output.
bool isProResFallbackWarning(const std::string& line)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("p.mov");
    if (ZolTest::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=24:duration=0.2 -c:v prores " +
                     path) != 0)
        throw std::runtime_error("ffmpeg cannot make " + path);
    ZolTest::PluginLoader loader("mov_ffmpeg");
    auto* io = loader.object<ZolMovie::MovieIO>();
    io->init();
    ZolTest::CapturedOutput output;
    ZolMovie::MovieInfo info;
    io->getMovieInfo(path, info);
    return output.text().find(line + "\n") != std::string::npos;
}

} // namespace

TEST(SystemSpellings, StayAsHostsAndFilesSpellThem)
{
    const struct
    {
        std::string spelling;
        std::function<bool(const std::string&)> used;
    } cases[] = {
        {"useChromaticies", [](const std::string& s) { return isChromaticityAttribute("fmt_dpx", "IODPX_ARGS", s); }},
        {"useChromaticies",
         [](const std::string& s) { return isChromaticityAttribute("fmt_cineon", "IOCIN_ARGS", s); }},
        {"DPX-TV/VeritcalSampleRate", isDPXAttribute},
        {"Pixel aspect ratio horizonal component", isDPXParameterDescription},
        {"WARNING: Hardware decoder is not available or failed to intialize.", isProResFallbackWarning},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.used(c.spelling)) << c.spelling;
}
