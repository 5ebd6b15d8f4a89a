#ifndef MOVIEFFMPEG_MOVIEFFMPEGIO_H
#define MOVIEFFMPEG_MOVIEFFMPEGIO_H

#include <ZolMovie/MovieIO.h>
#include <map>
#include <string>
#include <utility>

struct AVClass;

namespace ZolMovie {

// The FFmpeg movie plug-in object: its containers and their codecs and
// parameters, its options (kept as the base's attributes, so the host may
// change them), and the reader and writer factories.
class MovieFFMpegIO : public MovieIO
{
  public:
    // Whether a codec (FFmpeg name) may be used; the flag is true for decoding.
    using CodecPolicy = bool (*)(std::string name, bool forDecoding);
    // Extension (lower case, no dot) to (description, capability bits).
    using FormatTable = std::map<std::string, std::pair<std::string, unsigned int>>;

    // Capability bits tested by the plug-in itself.
    static constexpr unsigned int TakesVideo = 0x8;
    static constexpr unsigned int TakesAudio = 0x20;

    MovieFFMpegIO(CodecPolicy policy, bool bruteForce, int codecThreads, std::string language, double defaultFPS);
    ~MovieFFMpegIO() override;

    std::string about() const override;
    MovieReader* movieReader() const override;
    MovieWriter* movieWriter() const override;
    void getMovieInfo(const std::string& path, MovieInfo& info) const override;

    int bruteForce() const;
    int codecThreads() const;
    std::string language() const;
    double defaultFPS() const;
    bool codecIsAllowed(std::string name, bool forDecoding) const;

    // Built afresh on each call, from the "bruteForce" attribute at that moment.
    FormatTable getFormats() const;

    // Appends the options of one FFmpeg option class to the writer and reader
    // catalogues, named `prefix` + option name.
    static void collectParameters(const AVClass* optionClass, ParameterVector& writer, ParameterVector& reader,
                                  const std::string& codec, const std::string& prefix);

  private:
    void registerContainers();

    CodecPolicy m_codecPolicy;
};

} // namespace ZolMovie

#endif
