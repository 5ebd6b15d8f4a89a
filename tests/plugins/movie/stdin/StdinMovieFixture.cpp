/*
 * Gives the tests a piped standard input, the loaded movie plug-in and a reader whose frames they
 * can wait for. Image formats are registered once for the suite, while the pipe and the plug-in
 * are renewed for each test. A test opens a reader, writes frames to the pipe and polls until the
 * reader's placeholder gives way to a picture. The reader and its output pictures are shared
 * between calls, and have to be released in a fixed order: pictures, reader, plug-in, pipe.
 */
#include "StdinMovieFixture.h"

#include <ZolFB/FrameBufferIO.h>
#include <ZolFB/GenericIO.h>
#include <ZolUtil/FileStream.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

// Reads one frame of standard input as a planar 2 x 1 image: planes R, G and
// B of one byte per pixel from the frame's first six bytes, and an int
// "Progress" from the seventh when there is one.
class PlanarTestIO : public ZolFB::FrameBufferIO
{
  public:
    // "planes" is the format name that tests put at the front of the movie name.
    PlanarTestIO() : ZolFB::FrameBufferIO("PlanarTest", "a") { addType("planes", "planar test frames", 1); }

    void readImage(ZolFB::FrameBuffer& fb, const std::string& path, const ReadRequest&) const override
    {
        const ZolUtil::FileStream stream(path, ZolUtil::FileStream::Buffered, 0, 0, true);
        const auto* bytes = static_cast<const unsigned char*>(stream.data());
        // The length is checked before the buffer is restructured or any byte is read, so a short
        // frame throws and leaves fb untouched.
        if (stream.size() < 6) throw ZolFB::IOException("planes: frame too short");
        fb.restructurePlanar(2, 1, {"R", "G", "B"}, ZolFB::FrameBuffer::UCHAR);
        int at = 0;
        // Each plane takes the next two bytes: "rrggbb" puts "rr" in R, "gg" in G and "bb" in B.
        // The bytes are copied because the stream goes away on return.
        for (ZolFB::FrameBuffer* plane = &fb; plane; plane = plane->nextPlane(), at += 2)
            std::copy(bytes + at, bytes + at + 2, plane->pixels());
        if (stream.size() > 6) fb.newAttribute<int>("Progress", bytes[6]);
    }
};

} // namespace

void StdinMovieFixture::SetUpTestSuite()
{
    // The folder is static, so the link in it outlasts this function and serves the whole suite.
    // It holds nothing but fmt_dpx, hence the count of exactly 1 below.
    static ZolTest::TempDir pluginDir;
    ASSERT_EQ(::symlink(ZolTest::pluginPath("fmt_dpx").c_str(), pluginDir.file("fmt_dpx.so").c_str()), 0);
    ASSERT_EQ(ZolFB::GenericIO::loadPlugins(pluginDir.path()), 1);
    ZolFB::GenericIO::addPlugin(new PlanarTestIO);
}

void StdinMovieFixture::SetUp()
{
    // The pipe replaces standard input before the plug-in is loaded and any reader can start on
    // it.
    input.reset(new ZolTest::PipedStdin);
    m_loader.reset(new ZolTest::PluginLoader("mov_stdin"));
    io().init();
}

void StdinMovieFixture::TearDown()
{
    closeReader();
    // The reader was made by the plug-in object that the loader holds, so it is closed first; the
    // pipe goes after both.
    m_loader.reset();
    input.reset();
}

// The reference holds until the next open() or closeReader().
ZolMovie::MovieReader& StdinMovieFixture::open(const std::string& name)
{
    closeReader();
    m_reader.reset(io().movieReader());
    m_reader->open(name);
    return *m_reader;
}

void StdinMovieFixture::closeReader()
{
    // Pictures point into the reader's cache: they go first.
    for (ZolFB::FrameBuffer* fb : m_output) delete fb;
    // Without this the next picture() would hand deleted buffers to the reader.
    m_output.clear();
    m_reader.reset();
}

ZolFB::FrameBuffer& StdinMovieFixture::picture(int frame)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    // The same vector goes in on each call, so a picture obtained earlier may be changed by this
    // one. at() throws if the reader delivers nothing.
    m_reader->imagesAtFrame(request, m_output);
    return *m_output.at(0);
}

ZolFB::FrameBuffer& StdinMovieFixture::arrived(int frame)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Running out of time is not an error here: the placeholder is returned and the caller's own
    // checks fail on it.
    while (isPlaceholder(picture(frame)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return picture(frame);
}

std::vector<std::string> StdinMovieFixture::makeDpxFrames(int count)
{
    // Frames of a moving test picture, so that each differs from the others.
    EXPECT_EQ(ZolTest::run("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=64x48:rate=1 -frames:v " +
                           std::to_string(count) + " -pix_fmt rgb48be " + dir.file("dpx%d.dpx")),
              0);
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(dir.file("dpx" + std::to_string(i) + ".dpx"));
    return paths;
}

std::unique_ptr<ZolFB::FrameBuffer> StdinMovieFixture::readDirectly(const std::string& path)
{
    std::unique_ptr<ZolFB::FrameBuffer> fb(new ZolFB::FrameBuffer);
    // This goes through the fmt_dpx plug-in registered for the suite, without the movie reader, so
    // it serves as the reference for frames that came through the pipe.
    ZolFB::GenericIO::findByExtension("dpx")->readImage(*fb, path, ZolFB::FrameBufferIO::ReadRequest());
    return fb;
}

std::string StdinMovieFixture::fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isPlaceholder(const ZolFB::FrameBuffer& picture)
{
    const ZolFB::FBAttribute* marker = picture.findAttribute("RequestedFrameLoading");
    // The presence of the attribute decides, not its value.
    return marker != nullptr;
}

std::string pixelBytes(const ZolFB::FrameBuffer& plane)
{
    // The explicit size keeps zero bytes. It covers this plane alone, so callers walk nextPlane()
    // for planar pictures.
    return std::string(reinterpret_cast<const char*>(plane.pixels()), plane.planeSize());
}
