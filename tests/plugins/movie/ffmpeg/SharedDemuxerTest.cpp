// Pictures and sound asked of one reader in turn: both read the same demuxer,
// and neither may lose the packets the other passed over.
#include "MovieFFMpegFixture.h"

#include <ZolAudio/AudioBuffer.h>
#include <ZolMovie/MovieReader.h>
#include <fstream>
#include <iterator>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SharedDemuxerTest : public MovieFFMpegFixture
{
};

TEST_F(SharedDemuxerTest, AlternatingFramesAndAudioWindowsEqualTheToolsDecode)
{
    // B-frames make the stored order of pictures differ from the order shown, and a key frame at
    // least every 8 frames gives several groups to decode across the 48 pictures.
    const std::string path = makeMovie("both.mov", "-f lavfi -i testsrc2=size=32x24:rate=24:duration=2 "
                                                   "-f lavfi -i sine=f=330:sample_rate=48000:d=2 "
                                                   "-c:v libx264 -bf 2 -g 8 -pix_fmt yuv420p -c:a pcm_s16le");
    const std::string video = file("both.yuv"), audio = file("both.f32");
    ASSERT_EQ(ZolTest::run("ffmpeg -nostdin -v error -y -i " + path + " -map 0:v -f rawvideo " + video +
                           " -map 0:a -f f32le " + audio),
              0);
    const std::string pictures = readFile(video), sound = readFile(audio);
    // 4:2:0 adds two quarter-size chroma planes to the luma: 768 + 2 x 192 = 1152 bytes.
    const size_t frameBytes = 32 * 24 * 3 / 2;
    const auto* samples = reinterpret_cast<const float*>(sound.data());

    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    reader->open(path);
    ASSERT_EQ(reader->info().end - reader->info().start + 1, 48);
    // Each turn asks for one picture and then the sound that lasts as long, so the reader keeps
    // switching between the two streams.
    for (int i = 0; i < 48; ++i)
    {
        ZolMovie::Movie::ReadRequest request;
        request.frame = reader->info().start + i;
        ZolMovie::Movie::FrameBufferVector buffers;
        reader->imagesAtFrame(request, buffers);
        ASSERT_EQ(buffers.size(), 1u);
        // The vector holds raw pointers, so the picture is owned here and freed even when an
        // assertion leaves the test.
        std::unique_ptr<ZolFB::FrameBuffer> picture(buffers.front());
        // Copied row by row at the plane's width, since lines may be padded while the tool's file
        // is packed.
        std::string bytes;
        for (const ZolFB::FrameBuffer* plane = picture.get(); plane; plane = plane->nextPlane())
            for (int r = 0; r < plane->height(); ++r)
                bytes.append(reinterpret_cast<const char*>(plane->scanline<unsigned char>(r)), size_t(plane->width()));
        ASSERT_TRUE(bytes == pictures.substr(size_t(i) * frameBytes, frameBytes)) << "frame " << i;

        ZolAudio::AudioBuffer buffer(0, reader->info().audioChannels, 48000, 0);
        // 48000 / 24 = 2000 samples for each picture, so window 3 starts at 0.125 s, which is
        // sample 6000.
        ASSERT_EQ(reader->audioFillBuffer({i / 24.0, 1 / 24.0, 0}, buffer), 2000u);
        // The sound is mono, so a sample's index is also its position. The tolerance is about
        // three steps of 16-bit audio.
        for (size_t s = 0; s < 2000; ++s)
            ASSERT_NEAR(buffer.pointer()[s], samples[size_t(i) * 2000 + s], 1e-4) << "frame " << i << " sample " << s;
    }
}

} // namespace
