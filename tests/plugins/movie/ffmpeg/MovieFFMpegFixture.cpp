/*
 * Loads the plug-in afresh for each test and gives the tests their movies and the means to compare
 * results. A test makes a movie with the ffmpeg tool in the scratch folder, hands its path to the
 * plug-in through info or a reader, and checks the answer against known values, ffprobe or raw
 * samples. The free functions alter bytes of a finished file to build movies that ffmpeg would not
 * write, or flatten a picture into ffmpeg's raw layout. SetUp must run before io or loader is
 * used, as both dereference the loader it creates.
 */
#include "MovieFFMpegFixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

void MovieFFMpegFixture::SetUp()
{
    m_loader = std::make_unique<ZolTest::PluginLoader>("mov_ffmpeg");
    io().init();
}

// Readers and pictures held as locals of the test body are already destroyed here, so the plug-in
// goes after the objects it made.
void MovieFFMpegFixture::TearDown() { m_loader.reset(); }

std::string MovieFFMpegFixture::makeMovie(const std::string& name, const std::string& arguments)
{
    const std::string path = m_dir.file(name);
    std::string output;
    // Runs inside the scratch folder so that arguments can name files there without a path, such
    // as img%d.j2c. Error output joins the captured text and ends up in the exception.
    if (ZolTest::run("cd " + m_dir.path() + " && ffmpeg -nostdin -v error -y " + arguments + " " + path + " 2>&1",
                     &output) != 0)
        throw std::runtime_error("ffmpeg failed for " + name + ": " + output);
    return path;
}

std::unique_ptr<ZolFB::FrameBuffer> MovieFFMpegFixture::pictureAt(ZolMovie::MovieReader& reader, int frame)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    ZolMovie::Movie::FrameBufferVector buffers;
    reader.imagesAtFrame(request, buffers);
    // A wrong count is recorded as a failure but does not stop the test, so callers must check for
    // null before using the picture.
    EXPECT_EQ(buffers.size(), 1u);
    return std::unique_ptr<ZolFB::FrameBuffer>(buffers.empty() ? nullptr : buffers.front());
}

ZolMovie::MovieInfo MovieFFMpegFixture::info(const std::string& path)
{
    ZolMovie::MovieInfo description;
    io().getMovieInfo(path, description);
    return description;
}

std::string probe(const std::string& path, const std::string& entry, const std::string& stream)
{
    std::string output;
    ZolTest::run("ffprobe -v error -select_streams " + stream + " -show_entries " + entry +
                     " -of default=noprint_wrappers=1:nokey=1 " + path,
                 &output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

std::string editBox(const std::string& path, const std::string& copy, const std::string& type,
                    const std::function<void(std::string& bytes, size_t box)>& edit)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches for the letters of the type without walking the box tree. The size field is the 4
    // bytes before them, hence the check that at least 4 bytes precede the match.
    const size_t at = bytes.find(type);
    if (at == std::string::npos || at < 4) throw std::runtime_error("no " + type + " box in " + path);
    edit(bytes, at - 4);
    std::ofstream(copy, std::ios::binary) << bytes;
    return copy;
}

void putBigEndian(std::string& bytes, size_t at, uint64_t value, int width)
{
    // Fills from the last byte backwards, taking the low 8 bits each time: 4096 in 4 bytes becomes
    // 00 00 10 00. The bytes are overwritten in place and must already exist.
    for (int i = width - 1; i >= 0; --i, value >>= 8) bytes[at + size_t(i)] = char(value & 0xFF);
}

std::string planeBytes(const ZolFB::FrameBuffer* picture)
{
    std::string bytes;
    for (const ZolFB::FrameBuffer* plane = picture; plane; plane = plane->nextPlane())
    {
        // The length of the samples alone; each scanline is fetched by its number, so padding
        // between rows is never copied.
        const size_t row = size_t(plane->width()) * plane->bytesPerPixel();
        for (int r = 0; r < plane->height(); ++r)
            bytes.append(reinterpret_cast<const char*>(plane->scanline<unsigned char>(r)), row);
    }
    return bytes;
}
