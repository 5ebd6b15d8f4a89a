// Hostile names and failing writes: no pipe or network output, and every
// failure a clear exception with no output file and nothing left allocated.
#include "WriterFixture.h"

#include <ZolExc/Exception.h>
#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <arpa/inet.h>
#include <cmath>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Request = ZolMovie::Movie::WriteRequest;

// Drives the writer into refusals and errors, then checks the text of the exception and that no
// file remains. The movies are a 32x32 synthetic source of 12 frames with sound, or a file
// converted by the host's command line. The combined write() makes and destroys its writer within
// the call, while tests that call open() themselves can look at the file while the writer is still
// alive. Message checks use rfind(text, 0) == 0 for how a message begins and find() for a part of
// it.
SyntheticMovie::Shape smallShape()
{
    SyntheticMovie::Shape shape;
    shape.width = 32;
    shape.height = 32;
    shape.last = 12;
    return shape;
}

// A TCP socket listening on the loopback address, on a port of the system's choice.
class Listener
{
  public:
    // Port 0, left by the zeroed address, lets the system choose, so getsockname() has to run
    // after bind() to learn the number. A failure of any of the three calls throws, also one
    // caused by a socket that could not be made.
    Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_socket); }
    int port() const { return m_port; }
    // Whether a connection is waiting to be accepted.
    bool connected() const
    {
        // A pending connection makes a listening socket readable without accept(), as the system
        // finishes the handshake itself. The wait lasts up to 200 ms; a timeout returns 0 and
        // counts as not connected.
        pollfd waiting{m_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 200) > 0;
    }

  private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace

TEST_F(MovieWriterFixture, PipeNameIsALocalFileOrRefused)
{
    const std::string in = makeMovie("in.mov", "-f lavfi -i testsrc=size=32x32:rate=24 -t 0.5 -c:v mjpeg");
    const auto convert = [&](const std::string& out) {
        // The output names are relative, so the command first changes into the test's directory;
        // with a directory in front, a name would no longer begin with "pipe:". Error output joins
        // the captured text.
        return ZolTest::runMeasured("cd " + file("") + " && " + ZolTest::hostConvertCommand(in, out) + " 2>&1");
    };

    const ZolTest::MeasuredRun movie = convert("pipe:1.mov");
    EXPECT_EQ(movie.status, 0);
    // In ffmpeg's own naming pipe:1 is standard output, so movie data sent there would show up
    // here.
    EXPECT_EQ(movie.output, "");
    // Half a second at 24 frames a second.
    EXPECT_EQ(videoFrameCount(file("pipe:1.mov")), 12);

    // A playlist's segments are opened by the muxer itself: through no pipe either.
    const ZolTest::MeasuredRun playlist = convert("pipe:1.m3u8");
    EXPECT_EQ(playlist.status, 1);
    std::istringstream lines(playlist.output);
    // Each line has to be a message; playlist text or segment data on standard output would break
    // the pattern.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("ERROR: ", 0) == 0 || line.rfind("WARNING: ", 0) == 0) << line;
    EXPECT_FALSE(fileExists(file("pipe:1.m3u8")));
}

TEST_F(MovieWriterFixture, NetworkNameReachesNoServer)
{
    Listener listener;
    SyntheticMovie source(smallShape());
    // Passed on as it stands, not through file(), so that it still begins with a protocol.
    const std::string url = "tcp://127.0.0.1:" + std::to_string(listener.port()) + "/x.mov";
    const std::string message =
        ZolTest::messageOf<ZolExc::Exception>([&] { write(source, url, keepRequest()); });
    EXPECT_EQ(message.rfind("Could not open '" + url + "'. ", 0), 0u) << message;
    // Checked after the write has failed: an attempt to connect would be waiting in the queue by
    // now.
    EXPECT_FALSE(listener.connected());
}

TEST_F(MovieWriterFixture, FailuresEndInAnExceptionAndLeaveNoFile)
{
    struct FailureCase
    {
        const char* name;
        std::function<void(SyntheticMovie&, Request&)> arrange;
        const char* message; // what the exception's message begins with
    };
    // The source that throws does so at frame 5 of 12, in the middle of the movie. The audio rate
    // case clears both rates, because a request rate of 0 falls back on the source's. For NaN and
    // infinity only the text before the value is compared.
    const FailureCase cases[] = {
        {"source throws", [](SyntheticMovie& s, Request&) { s.throwAtFrame = 5; },
         "synthetic source: frame 5 is damaged"},
        {"encoder fails to open",
         [](SyntheticMovie&, Request& r) {
             r.videoCodec = "libx264";
             r.parameters = {{"vc:preset", "no-such-preset"}};
         },
         "Could not open codec: "},
        {"no frame rate", [](SyntheticMovie& s, Request&) { s.description().fps = 0; }, "Unsupported frame rate: 0"},
        {"negative frame rate", [](SyntheticMovie&, Request& r) { r.fps = -25; }, "Unsupported frame rate: -25"},
        {"frame rate not a number", [](SyntheticMovie&, Request& r) { r.fps = std::nanf(""); },
         "Unsupported frame rate: "},
        {"infinite frame rate", [](SyntheticMovie&, Request& r) { r.fps = std::numeric_limits<float>::infinity(); },
         "Unsupported frame rate: "},
        {"channels without a layout", [](SyntheticMovie&, Request& r) { r.audioChannels = 40; },
         "No audio channel layout for 40 channels"},
        {"no audio rate", [](SyntheticMovie& s, Request& r) { s.description().audioSampleRate = 0, r.audioRate = 0; },
         "Unsupported audio rate: 0"},
    };
    for (const FailureCase& c : cases)
    {
        SyntheticMovie source(smallShape());
        Request request = keepRequest();
        // Runs after the defaults are in place, so that it can override what keepRequest() and the
        // shape have set.
        c.arrange(source, request);
        const std::string path = file("failed.mov");
        const std::string message = ZolTest::messageOf<ZolExc::Exception>([&] { write(source, path, request); });
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
        EXPECT_FALSE(fileExists(path)) << c.name;
    }
}

TEST_F(MovieWriterFixture, FullDiskIsAnError)
{
    SyntheticMovie source(smallShape());
    const std::string path = file("full.mov");
    std::string message;
    {
        // Half a second of 16-bit stereo at 48000 Hz is 96000 bytes, well over the limit, so the
        // write has to run into it. The limit object ends with the block, before the results are
        // checked.
        ZolTest::FileSizeLimit limit(20000);
        ASSERT_TRUE(limit.active());
        message = ZolTest::messageOf<ZolExc::Exception>([&] { write(source, path, keepRequest()); });
    }
    EXPECT_NE(message, ZolTest::noException);
    // The system's text for EFBIG, so the cause itself has to reach the message.
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_FALSE(fileExists(path));
}

// Opened and written apart, the source must deliver what open() described.
TEST_F(MovieWriterFixture, SourcePicturesMustMatchTheOpenedMovie)
{
    struct SourceCase
    {
        const char* name;
        std::function<void(SyntheticMovie&)> spoil;
        const char* message; // a part of the exception's message
    };
    const SourceCase cases[] = {
        {"no picture", [](SyntheticMovie& s) { s.noPicture = true; }, "The source gave no picture for frame 1 of "},
        {"other width", [](SyntheticMovie& s) { s.pictureWidth = 64; },
         "Source picture of 64x32, 4 channels of 8-bit unsigned in 1 plane(s) does not match the movie being "
         "written (32x32, 4 channels of 8-bit unsigned in 1 plane)"},
        {"other data type", [](SyntheticMovie& s) { s.dataType = ZolFB::FrameBuffer::USHORT; },
         "does not match the movie being written"},
    };
    for (const SourceCase& c : cases)
    {
        SyntheticMovie source(smallShape());
        c.spoil(source);
        const std::string path = file("source.mov");
        auto w = writer();
        w->open(source.info(), path, keepRequest());
        // Only write() is expected to throw; open() stands outside and has to accept the source.
        const std::string message = ZolTest::messageOf<ZolExc::Exception>([&] { w->write(&source); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // The writer is still alive here, so the failed write itself must have removed the file,
        // not the destructor.
        EXPECT_FALSE(fileExists(path)) << c.name;
    }
}

TEST_F(MovieWriterFixture, WriterDeletedBeforeWritingRemovesItsFile)
{
    SyntheticMovie source(smallShape());
    const std::string path = file("unwritten.mov");
    {
        auto w = writer();
        w->open(source.info(), path, keepRequest());
        // Shows that open() already creates the file; otherwise the check after the block would
        // hold without any removal.
        EXPECT_TRUE(fileExists(path));
    }
    EXPECT_FALSE(fileExists(path));
}
