/*
 * Connects the RED SDK to the host: it takes the decode options, starts the SDK and makes readers
 * that copy the settings held here. init() has to succeed first, since m_sdkStarted gates the
 * readers, the clip description and the SDK's shutdown.
 */
#include "R3D/MovieR3DIO.h"

#include "DecodeSettings.h"
#include "R3D/MovieR3D.h"

#include <R3DSDK/R3DSDK.h>
#include <ZolPlugin/Options.h>

#include <iostream>

namespace ZolMovie {

namespace {

// Bits of the host's capability word: readable RED movies.
constexpr unsigned int capabilities = 0x95;

// Option name and the decode setting it fills, in the order they are stored.
const char* const options[][2] = {
    {"videoDecodeMode", R3D::VideoDecodeMode},     {"videoPixelType", R3D::VideoPixelType},
    {"imageGammaCurve", R3D::ImageGammaCurve},     {"imageColorSpace", R3D::ImageColorSpace},
    {"hdrBlendAlgorithm", R3D::HdrBlendAlgorithm}, {"hdrBias", R3D::HdrBias},
};

} // namespace

MovieR3DIO::MovieR3DIO() : MovieIO("MovieR3D", "v1")
{
    addType("r3d", "RED Movie", capabilities, {}, {}, {}, {});
}

MovieR3DIO::~MovieR3DIO()
{
    // Shuts down only what was started. Readers keep a reference to this object, so they must be
    // gone before it is.
    if (m_sdkStarted) R3DSDK::FinalizeSdk();
}

void MovieR3DIO::init()
{
    namespace po = boost::program_options;
    // The option descriptions hold pointers into this array, so it has to outlive the parsing.
    std::string values[std::size(options)];
    po::options_description description("");
    for (size_t i = 0; i < std::size(options); ++i)
        description.add_options()(options[i][0], po::value<std::string>(&values[i])->default_value(""), "");
    ZolPlugin::parseOptionsVariable("MOVIER3D_ARGS", description, std::cout);
    for (size_t i = 0; i < std::size(options); ++i)
        if (!values[i].empty()) setStringAttribute(options[i][1], values[i]);

    const std::string& path = pluginPath();
    if (path.empty()) return;
    // The SDK wants the folder alone: "plugins/r3d.so" gives "plugins", and a bare file name gives
    // an empty folder.
    const size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const int status = R3DSDK::InitializeSdk(directory.c_str(), 0);
    if (status == 0)
        m_sdkStarted = true;
    else
        std::cout << "R3DSDK: Fail to initialize sdk: error code=" << status << std::endl;
}

std::string MovieR3DIO::about() const
{
    return "RED SDK " + std::to_string(R3DSDK::SdkVersionMajor) + "." + std::to_string(R3DSDK::SdkVersionMinor);
}

MovieReader* MovieR3DIO::movieReader() const { return m_sdkStarted ? new MovieR3D(*this) : nullptr; }

MovieWriter* MovieR3DIO::movieWriter() const { return nullptr; }

void MovieR3DIO::getMovieInfo(const std::string& path, MovieInfo& info) const
{
    if (!m_sdkStarted) return;
    // Opens the clip in a temporary reader. If that throws, the exception reaches the caller and
    // `info` is still unchanged.
    MovieR3D reader(*this);
    reader.open(path);
    info = reader.info();
}

} // namespace ZolMovie
