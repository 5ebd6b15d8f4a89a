/*
 * Builds and frees the movie I/O object for the host and supplies the codec filter handed to it.
 * Loading the library registers one environment variable; create() later fills its options from
 * MOVIEFFMPEG_ARGS and passes them, with codecIsAllowed as a callback, to the new object.
 */
#include "PluginEntry.h"

#include "MovieFFMpegIO.h"

#include <ZolPlugin/Options.h>
#include <ZolUtil/EnvVar.h>
#include <boost/program_options.hpp>
#include <iostream>

namespace ZolMovie {
namespace FFmpeg {

namespace {

const char* const deniedCodecs[] = {"ac3",       "hevc",      "svq1",       "svq3",
                                    "prores_aw", "prores_ks", "mpeg2video", "prores_lgpl"};

// Registered with the host while the library is loaded.
struct StreamingVariable
{
    ZolUtil::RegEnvVar<bool> variable{"XQ_TRELVANE_USE_UPLOADED_MOVIE_FOR_STREAMING", false};
    StreamingVariable() { ZolUtil::EnvVarRegistryImp::getInstance()->add(variable); }
};

StreamingVariable streamingVariable;

} // namespace

bool codecIsAllowed(std::string name, bool)
{
    // The comparison is exact and case-sensitive, so the table must spell names as FFmpeg does.
    for (const char* denied : deniedCodecs)
        if (name == denied) return false;
    return true;
}

bool useUploadedMovieForStreaming() { return streamingVariable.variable.value(); }

} // namespace FFmpeg
} // namespace ZolMovie

ZolMovie::MovieIO* create()
{
    namespace po = boost::program_options;
    // The options below write through pointers to these locals, so the locals must stay in scope
    // until parsing is over.
    int bruteForce = 0;
    int codecThreads = 0;
    std::string language = "eng";
    double defaultFPS = 24.0;

    po::options_description options("");
    auto add = options.add_options();
    add("bruteForce", po::value<int>(&bruteForce)->default_value(0), "Attempt to load any file extension");
    add("codecThreads", po::value<int>(&codecThreads)->default_value(0),
        "Thread count to pass to ffmpeg on codec open");
    add("language", po::value<std::string>(&language)->default_value("eng"),
        "Language for audio and subtitles (default: eng)");
    add("defaultFPS", po::value<double>(&defaultFPS)->default_value(24.0),
        "For cases where there is no way to determine FPS");
    ZolPlugin::parseOptionsVariable("MOVIEFFMPEG_ARGS", options, std::cout);

    // Ownership passes to the caller, who gives the object back through destroy() so that the
    // library that allocated it also deletes it.
    return new ZolMovie::MovieFFMpegIO(ZolMovie::FFmpeg::codecIsAllowed, bruteForce != 0, codecThreads, language,
                                       defaultFPS);
}

void destroy(ZolMovie::MovieIO* object) { delete object; }
