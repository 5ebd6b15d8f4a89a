/*
 * Runs the writer under captured output and turns the files it made into plain bytes, floats and
 * counts through the ffmpeg tools, so that tests can compare them with the source.
 */
#include "WriterFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

std::string MovieWriterFixture::write(SyntheticMovie& source, const std::string& path,
                                      ZolMovie::Movie::WriteRequest request)
{
    ZolTest::CapturedOutput output;
    // The temporary writer is destroyed at the end of this statement, so what its destructor
    // prints is captured too. If it throws, the caller gets the exception and no text.
    writer()->write(&source, path, request);
    return output.text();
}

ZolMovie::Movie::WriteRequest keepRequest()
{
    ZolMovie::Movie::WriteRequest request;
    request.audioChannels = 0;
    request.audioRate = 0;
    return request;
}

namespace {

std::string readAll(const std::string& command)
{
    std::string bytes;
    ZolTest::run(command, &bytes);
    return bytes;
}

} // namespace

std::string decodedPictures(const std::string& path, const std::string& pixelFormat, int stream)
{
    return readAll("ffmpeg -nostdin -v error -i '" + path + "' -map 0:v:" + std::to_string(stream) +
                   " -f rawvideo -pix_fmt " + pixelFormat + " -");
}

std::vector<float> decodedAudio(const std::string& path)
{
    const std::string bytes = readAll("ffmpeg -nostdin -v error -i '" + path + "' -map 0:a:0 -f f32le -");
    std::vector<float> samples(bytes.size() / sizeof(float));
    // Copied, not cast, as the string's bytes need not be aligned for float.
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double psnr(const std::string& a, const std::string& b)
{
    // A failed or short decode scores 0, so it cannot pass as a match.
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Through uint8_t, because a signed char would read 200 as -56.
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    // Equal inputs would divide by zero and get 99 instead. A difference of 1 in every byte gives
    // 10 x log10(65025), about 48.1 dB.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

int videoFrameCount(const std::string& path)
{
    return std::atoi(probe(path, "stream=nb_read_frames -count_frames").c_str());
}

bool fileExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}
