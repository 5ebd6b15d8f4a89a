#ifndef MOVIEFFMPEG_TEST_WRITERFIXTURE_H
#define MOVIEFFMPEG_TEST_WRITERFIXTURE_H

#include "MovieFFMpegFixture.h"
#include "SyntheticMovie.h"

#include <ZolMovie/MovieWriter.h>
#include <string>
#include <vector>

// Movies written through the plug-in's writer from a synthetic source, and
// read back with the ffmpeg tools.
class MovieWriterFixture : public MovieFFMpegFixture
{
  protected:
    std::unique_ptr<ZolMovie::MovieWriter> writer() { return std::unique_ptr<ZolMovie::MovieWriter>(io().movieWriter()); }

    // The combined write, as the host's convert does it; returns what it printed.
    std::string write(SyntheticMovie& source, const std::string& path, ZolMovie::Movie::WriteRequest request);
};

// A request that keeps the source's audio channels and rate.
ZolMovie::Movie::WriteRequest keepRequest();

// Every picture of the first video stream decoded by ffmpeg in `pixelFormat`, one after the other.
std::string decodedPictures(const std::string& path, const std::string& pixelFormat, int stream = 0);
// The first audio stream decoded by ffmpeg as interleaved floats.
std::vector<float> decodedAudio(const std::string& path);
// The peak signal-to-noise ratio of `a` against `b` (8-bit samples), in dB.
double psnr(const std::string& a, const std::string& b);
// What ffprobe counts of frames in the first video stream.
int videoFrameCount(const std::string& path);
bool fileExists(const std::string& path);

#endif
