// The plug-in object: options from MOVIEFFMPEG_ARGS, the container catalogue,
// the about text and FFmpeg's log filter.
#include "MovieFFMpegFixture.h"

#include <ZolUtil/EnvVar.h>
#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavformat/version.h>
#include <libavutil/log.h>
}

namespace {

// One value of the variable and the attributes the loaded plug-in must then report.
struct OptionCase
{
    const char* value; // null: the variable is unset
    // Reported as 0 or 1, whatever number was given: 5 reads back as 1.
    int bruteForce;
    int codecThreads;
    const char* language;
    double defaultFPS;
    // True if loading must print error lines; false demands no output at all. A row with a null
    // value must keep this false, since the error check builds a string from the value.
    bool errorLines;
};

// Both "--name value" and "--name=value" are accepted. Two spaces between options do no harm, but
// two spaces between an option and its value are an error. In each failing row the attributes stay
// at their defaults.
const OptionCase optionCases[] = {
    {nullptr, 0, 0, "eng", 24.0, false},
    {"--codecThreads 8 --language fra", 0, 8, "fra", 24.0, false},
    {"--codecThreads=4 --defaultFPS 29.97", 0, 4, "eng", 29.97, false},
    {"--codecThreads 8  --language fra", 0, 8, "fra", 24.0, false},
    {"--codecThreads  8", 0, 0, "eng", 24.0, true},
    {"--codecThreads eight", 0, 0, "eng", 24.0, true},
    {"--bruteForce 5", 1, 0, "eng", 24.0, false},
    {"--fast", 0, 0, "eng", 24.0, true},
};

// Names the case in test output; the null value needs its own text because a null char pointer
// must not be streamed.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << (c.value ? c.value : "<unset>"); }

class PluginOptions : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(PluginOptions, AreReadFromTheVariableOrKeepTheirDefaults)
{
    const OptionCase& c = GetParam();
    // The variable has to be set, and the output captured, before the loader is built, because
    // loading is what reads the options and prints the errors.
    const ZolTest::ScopedEnv options("MOVIEFFMPEG_ARGS", c.value);
    ZolTest::CapturedOutput output;
    ZolTest::PluginLoader loader("mov_ffmpeg");
    const std::string printed = output.text();

    const auto& io = *loader.object<ZolMovie::MovieIO>();
    EXPECT_EQ(io.getIntAttribute("bruteForce"), c.bruteForce);
    EXPECT_EQ(io.getIntAttribute("codecThreads"), c.codecThreads);
    EXPECT_EQ(io.getStringAttribute("language"), c.language);
    EXPECT_DOUBLE_EQ(io.getDoubleAttribute("defaultFPS"), c.defaultFPS);
    if (c.errorLines)
    {
        // Position 0 means that nothing is printed ahead of the first error. The second search
        // starts with a newline, so the line that quotes the whole variable has to come after it.
        EXPECT_EQ(printed.find("ERROR: MOVIEFFMPEG_ARGS: "), 0u) << printed;
        EXPECT_NE(printed.find("\nERROR: MOVIEFFMPEG_ARGS = \"" + std::string(c.value) + "\"\n"), std::string::npos)
            << printed;
    }
    else
        EXPECT_EQ(printed, "");
}

INSTANTIATE_TEST_SUITE_P(Values, PluginOptions, ::testing::ValuesIn(optionCases));

// Throws on an unknown extension, so callers can use the reference without a check and the test
// fails with the extension's name.
const ZolMovie::MovieIO::MovieTypeInfo& type(const ZolMovie::MovieIO& io, const std::string& extension)
{
    const ZolMovie::MovieIO::MovieTypeInfo* found = io.findType(extension, ZolMovie::MovieIO::AnyCapability);
    if (!found) throw std::runtime_error("no type " + extension);
    return *found;
}

bool hasParameter(const ZolMovie::MovieIO::ParameterVector& list, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.name.rfind(prefix, 0) == 0; });
}

} // namespace

TEST_F(MovieFFMpegFixture, RegistersEveryContainerWithItsCapabilities)
{
    EXPECT_EQ(io().identifier(), "MovieFFMpeg");
    EXPECT_EQ(io().sortKey(), "v2");
    // A container added to or removed from the plug-in changes this count.
    ASSERT_EQ(io().movieTypes().size(), 18u);
    EXPECT_EQ(type(io(), "mov").capabilities, 63u);
    EXPECT_EQ(type(io(), "wav").capabilities, 51u);
    EXPECT_EQ(type(io(), "mov").description, "Quicktime Movie");
    EXPECT_EQ(type(io(), "au").description, "SUN Micosystems audio file");

    // The fixture's plug-in was loaded without this setting, so a second one is loaded under it.
    // Brute force adds 128 to both masks: 63 becomes 191 and 51 becomes 179.
    const ZolTest::ScopedEnv options("MOVIEFFMPEG_ARGS", "--bruteForce 1");
    ZolTest::PluginLoader brute("mov_ffmpeg");
    EXPECT_EQ(type(*brute.object<ZolMovie::MovieIO>(), "mov").capabilities, 191u);
    EXPECT_EQ(type(*brute.object<ZolMovie::MovieIO>(), "wav").capabilities, 179u);
}

TEST_F(MovieFFMpegFixture, OffersOnlyAllowedEncodersAndTheirParameters)
{
    // A container without video encoders must not offer video parameters either, while its audio
    // codec parameters remain.
    const auto& wav = type(io(), "wav");
    EXPECT_TRUE(wav.videoCodecs.empty());
    ASSERT_EQ(wav.audioCodecs.size(), 1u);
    EXPECT_EQ(wav.audioCodecs[0].first, "pcm_s16be");
    EXPECT_FALSE(hasParameter(wav.encodeParameters, "vc:"));
    EXPECT_FALSE(hasParameter(wav.encodeParameters, "vcc:"));
    EXPECT_TRUE(hasParameter(wav.encodeParameters, "acc:"));

    const auto& mov = type(io(), "mov");
    std::vector<std::string> video;
    for (const auto& codec : mov.videoCodecs) video.push_back(codec.first);
    EXPECT_NE(std::find(video.begin(), video.end(), "mjpeg"), video.end());
    // Only mjpeg is required. The others depend on how FFmpeg was built, so the list may be
    // shorter but must hold no name outside these four.
    for (const std::string& name : video)
        EXPECT_TRUE(name == "dvvideo" || name == "libx264" || name == "mjpeg" || name == "rawvideo") << name;
    ASSERT_EQ(mov.audioCodecs.size(), 1u);
    EXPECT_EQ(mov.audioCodecs[0].first, "pcm_s16be");

    // The 27 common parameters lead every writer catalogue and are never read parameters.
    ASSERT_GT(mov.encodeParameters.size(), 27u);
    // Indexes 0 and 26 pin both ends of the common block, and the size check above requires at
    // least one further parameter after it.
    EXPECT_EQ(mov.encodeParameters[0].name, "album");
    EXPECT_EQ(mov.encodeParameters[0].description, "string Metadata field");
    EXPECT_EQ(mov.encodeParameters[26].name, "libx264autoresize");
    EXPECT_FALSE(hasParameter(mov.decodeParameters, "timecode"));

    const auto movflags = std::find_if(mov.encodeParameters.begin(), mov.encodeParameters.end(),
                                       [](const auto& p) { return p.name == "f:movflags"; });
    ASSERT_NE(movflags, mov.encodeParameters.end());
    // The type word, the help text, then the flag names in parentheses.
    const std::string& text = movflags->description;
    EXPECT_EQ(text.rfind("flags ", 0), 0u) << text;
    EXPECT_NE(text.find(" (rtphint, empty_moov, "), std::string::npos) << text;
    EXPECT_NE(text.find(", write_colr, "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')') << text;
    // Reads as an implication: a parameter starting with "vc:" must name its codec, and other
    // parameters pass unchecked.
    for (const auto& p : mov.encodeParameters) EXPECT_TRUE(p.name.rfind("vc:", 0) != 0 || !p.codec.empty()) << p.name;
}

TEST_F(MovieFFMpegFixture, AboutNamesTheLibraryVersions)
{
    // Built from the headers this test compiles against, so the plug-in has to report the same
    // avformat version.
    const std::string version = std::to_string(LIBAVFORMAT_VERSION_MAJOR) + "." +
                                std::to_string(LIBAVFORMAT_VERSION_MINOR) + "." +
                                std::to_string(LIBAVFORMAT_VERSION_MICRO);
    const std::string about = io().about();
    EXPECT_EQ(about.rfind("ffmpeg: avformat version " + version + ", avcodec version ", 0), 0u) << about;
    EXPECT_NE(about.find(", avutil version "), std::string::npos) << about;
    EXPECT_NE(about.find(", swscale version "), std::string::npos) << about;
}

TEST_F(MovieFFMpegFixture, LogFilterPrintsWarningsAndErrorsWithLevelWords)
{
    // The plug-in must leave FFmpeg's level at warning; the expected text below relies on it.
    EXPECT_EQ(av_log_get_level(), AV_LOG_WARNING);
    ZolTest::CapturedOutput output;
    av_log(nullptr, AV_LOG_WARNING, "odd value %d\n", 5);
    // This message is dropped although its level would let it through, so the filter also looks at
    // the text.
    av_log(nullptr, AV_LOG_WARNING, "Increasing reorder buffer to %d\n", 3);
    av_log(nullptr, AV_LOG_INFO, "just so\n");
    av_log(nullptr, AV_LOG_ERROR, "broken %s\n", "file");
    // Raising the level lets the next info line appear, which shows that the filter follows the
    // current level. The level is global to the process, so it is put back for later tests.
    av_log_set_level(AV_LOG_INFO);
    av_log(nullptr, AV_LOG_INFO, "now shown\n");
    av_log_set_level(AV_LOG_WARNING);
    EXPECT_EQ(output.text(), "WARNING: odd value 5\nERROR: broken file\nINFO: now shown\n");
}

TEST_F(MovieFFMpegFixture, RegistersItsStreamingVariable)
{
    const auto variables = ZolUtil::EnvVarRegistryImp::getInstance()->variables();
    const auto found = std::find_if(variables.begin(), variables.end(), [](const ZolUtil::EnvVarBase* v) {
        return v->name() == "XQ_TRELVANE_USE_UPLOADED_MOVIE_FOR_STREAMING";
    });
    ASSERT_NE(found, variables.end());
    // Comparing with the formatted value keeps the test independent of how false is spelled.
    EXPECT_EQ((*found)->defaultAsString(), ZolUtil::formatEnvValue(false));
}
