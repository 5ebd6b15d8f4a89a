/*
 * Checks file, byte-range and framed standard input reads by comparing whole contents and exact
 * error texts. The file tests write known bytes into a temporary directory and read them back
 * through the three stream types in allTypes. The standard input tests either fork a child fed
 * through a pipe, or put a PipedStdin in place and read from this process, sometimes on threads
 * that another thread cancels. Standard input and the position in it belong to the whole process,
 * so the order of writes, closes, reads and cancels decides what each read sees.
 */
#include <ZolUtil/FileStream.h>

#include <ZolTest/MessageOf.h>
#include <ZolTest/PipedStdin.h>
#include <ZolTest/TempDir.h>
#include <ZolUtil/StdinReadCancel.h>

#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ZolUtil::FileStream;
using ZolUtil::FileStreamException;
using ZolTest::messageOf;

namespace {

// i * 7 alone repeats after 256 bytes, so the i / 251 term shifts each stretch and makes misplaced
// blocks visible. Byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1, and byte 4096 is (28672 + 16) &
// 0xFF = 16.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a caller opens it for reading.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies by size, because the pattern contains zero bytes that would end a C string early.
std::string contents(const FileStream& stream)
{
    return std::string(static_cast<const char*>(stream.data()), stream.size());
}

const FileStream::Type allTypes[] = {FileStream::Buffered, FileStream::Chunked, FileStream::Unbuffered};

} // namespace

TEST(FileStream, ReadsWholeFilesWithEveryType)
{
    ZolTest::TempDir dir;
    // Covers an empty file, a single byte, one byte less than the 4096 given to the constructor,
    // and a size that is no multiple of it: 24 * 4096 = 98304 leaves 1696 bytes over.
    for (std::size_t size : {0, 1, 4095, 100000})
    {
        const std::string path = dir.file("f" + std::to_string(size));
        const std::string bytes = pattern(size);
        writeFile(path, bytes);
        for (FileStream::Type type : allTypes)
        {
            const FileStream stream(path, type, 4096, 4, true);
            // Holds for the empty file too: a stream of size 0 still has a non-null, 64-byte
            // aligned address.
            ASSERT_NE(stream.data(), nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stream.data()) % 64, 0u);
            EXPECT_EQ(contents(stream), bytes) << size << " bytes, type " << type;
        }
    }
}

TEST(FileStream, ReadsByteRanges)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("range");
    const std::string bytes = pattern(10000);
    writeFile(path, bytes);
    // {9000, 1000} ends exactly at the last byte, and {10000, 0} starts exactly at the end, which
    // is allowed and gives nothing. {123, 9000} starts and ends (9123) off the multiples of 1000.
    const struct { std::size_t offset, length; } ranges[] = {{0, 2048}, {5, 1}, {9000, 1000}, {10000, 0}, {123, 9000}};
    for (const auto& r : ranges)
        for (FileStream::Type type : allTypes)
        {
            const FileStream stream(path, r.offset, r.length, type, 1000, 2, true);
            // substr accepts an offset equal to the length and returns an empty string, so the
            // {10000, 0} row needs no special case.
            EXPECT_EQ(contents(stream), bytes.substr(r.offset, r.length)) << r.offset << "+" << r.length;
        }
}

TEST(FileStream, FailuresNameThePathAndTheCause)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("small");
    writeFile(path, pattern(100));
    const std::string missing = dir.file("missing.dpx");
    // An empty range starting past the end (101 of 100) is refused, unlike one starting right at
    // the end. The length -40 becomes a huge unsigned number: 50 plus it wraps to 10, which is
    // below 100, so a plain offset + length comparison would let it pass. The lambdas capture by
    // reference and must run while dir, path and missing exist.
    const struct { std::function<void()> open; std::string message; } cases[] = {
        {[&] { FileStream(missing, FileStream::Buffered, 0, 0, true); },
         "FileStream: cannot open \"" + missing + "\": No such file or directory"},
        {[&] { FileStream(path, 0, 2048, FileStream::Buffered, 0, 0, true); },
         "FileStream: 2048 bytes at offset 0 lie beyond the end of \"" + path + "\" (100 bytes)"},
        {[&] { FileStream(path, 101, 0, FileStream::Chunked, 0, 0, true); },
         "FileStream: 0 bytes at offset 101 lie beyond the end of \"" + path + "\" (100 bytes)"},
        {[&] { FileStream(path, 50, static_cast<std::size_t>(-40), FileStream::Buffered, 0, 0, true); },
         "FileStream: " + std::to_string(static_cast<std::size_t>(-40)) + " bytes at offset 50 lie beyond the end of \"" + path + "\" (100 bytes)"},
        {[&] { FileStream(dir.path(), FileStream::Buffered, 0, 0, true); },
         "FileStream: \"" + dir.path() + "\" is not a regular file"},
        {[&] { FileStream(path, static_cast<FileStream::Type>(7), 0, 0, true); },
         "FileStream: unknown stream type 7 for \"" + path + "\""},
        {[&] { FileStream("-", 0, 10, FileStream::Buffered, 0, 0, true); },
         "FileStream: a byte range cannot be read from standard input"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf<ZolExc::Exception>(c.open), c.message);

    // Stays behind the table, because the rows above need the file to be readable.
    if (::geteuid() != 0) // root reads whatever the mode says
    {
        ::chmod(path.c_str(), 0);
        EXPECT_EQ(messageOf<ZolExc::Exception>([&] { FileStream(path, FileStream::Buffered, 0, 0, true); }),
                  "FileStream: cannot open \"" + path + "\": Permission denied");
    }
}

TEST(FileStream, FailureIsAFileStreamException)
{
    // The table above catches the base exception; this pins the concrete type that the same kind
    // of open failure throws.
    EXPECT_THROW(FileStream("/nonexistent/x", FileStream::Buffered, 0, 0, true), FileStreamException);
}

TEST(FileStream, ReleasedDataOutlivesTheStream)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("keep");
    writeFile(path, "kept bytes");
    void* data = nullptr;
    {
        // Ten bytes with a 4 in the constructor do not divide evenly, so the released buffer has
        // to be complete including the last two bytes.
        FileStream stream(path, FileStream::Chunked, 4, 1, true);
        data = stream.releaseData();
        // After the release the stream still points at the buffer but must not free it when the
        // scope closes, or the read below would touch freed memory.
        EXPECT_EQ(data, stream.data());
        EXPECT_FALSE(stream.ownsData());
    }
    EXPECT_EQ(std::string(static_cast<char*>(data), 10), "kept bytes");
    // The new owner uses std::free, so the stream must take its aligned buffer from an allocator
    // that free accepts, not from new.
    std::free(data);
}

namespace {

// Runs `frames` reads of standard input in a child process whose standard
// input is a pipe fed with `chunks` (with a pause between chunks, so frames
// arrive in pieces). Each read reports its bytes or "ERROR: " and the message.
std::vector<std::string> readStdinInChild(const std::vector<std::string>& chunks, int frames)
{
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) return {"pipe failed"};
    // A separate process lets each case replace descriptor 0 without disturbing the test runner's
    // own standard input.
    const pid_t child = ::fork();
    // The child has to close its copy of the input pipe's write end as well, or its reads would
    // never see the end of input.
    if (child == 0)
    {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        ::close(output[0]);
        // Gathered in memory and written after the last read, so the child does not block on its
        // output while the parent is still feeding input.
        std::string report;
        for (int i = 0; i < frames; ++i)
        {
            // Caught per frame, so the loop goes on and shows what a read finds after an earlier
            // one has failed.
            try
            {
                const FileStream stream("-", FileStream::Buffered, 0, 0, true);
                report += contents(stream) + "\n";
            }
            catch (const ZolExc::Exception& e)
            {
                report += std::string("ERROR: ") + e.what() + "\n";
            }
        }
        // Leaving through _exit below skips the exit handlers and static destructors the child
        // inherited from the test runner.
        const ssize_t written = ::write(output[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(input[0]);
    ::close(output[1]);
    // The pause after each write gives the child time to take a chunk before the next one arrives,
    // so a header or body really is split across reads.
    for (const std::string& chunk : chunks)
    {
        if (::write(input[1], chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
        ::usleep(20000);
    }
    ::close(input[1]);
    std::string report;
    char block[4096];
    // Ends when the child exits, which works only because the parent has closed its own copy of
    // the output pipe's write end.
    for (ssize_t n; (n = ::read(output[0], block, sizeof block)) > 0;)
        report.append(block, static_cast<std::size_t>(n));
    ::close(output[0]);
    // Waiting comes after draining: a report larger than the pipe can hold would otherwise keep
    // the child in write and the parent here forever.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> lines;
    // Every report ends in a newline, so an empty frame becomes an empty string: "hello\n\nabc\n"
    // gives "hello", "", "abc". A newline inside a frame would split it, so the test data has
    // none.
    for (std::size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    return lines;
}

} // namespace

// A header is "FRAME ", a decimal length and a newline; exactly that many bytes follow, and the
// next header comes directly after them. Input that does not start like a header is one frame
// reaching to the end of input.
TEST(FileStream, StandardInputFramesFollowTheirHeaders)
{
    // In the second row the pieces join to "FRAME 11\nfirst frame", where 6 + 5 bytes make 11.
    // "FR" could still become a header, but once the input ends it counts as data. A length of
    // 999999999999999 is accepted as a header, and the error counts the 2 bytes received. The
    // 20-digit length is refused as a bad header, although it would fit in 64 unsigned bits.
    const struct { std::vector<std::string> chunks; int frames; std::vector<std::string> expected; } cases[] = {
        {{"FRAME 5\nhelloFRAME 0\nFRAME 3\nabc"}, 4,
         {"hello", "", "abc", "ERROR: FileStream: no more frames on standard input"}},
        {{"FRA", "ME 1", "1\nfirst ", "frame", "FRAME 6\nsecond"}, 2, {"first frame", "second"}},
        {{"an image without header"}, 2,
         {"an image without header", "ERROR: FileStream: no more frames on standard input"}},
        {{"FR"}, 1, {"FR"}},
        {{"FRAME 10\nabc"}, 2,
         {"ERROR: FileStream: standard input ended after 3 of 10 frame bytes",
          "ERROR: FileStream: no more frames on standard input"}},
        {{"FRAME 999999999999999\nab"}, 1,
         {"ERROR: FileStream: standard input ended after 2 of 999999999999999 frame bytes"}},
        {{"FRAME x\n"}, 1, {"ERROR: FileStream: bad frame header on standard input"}},
        {{"FRAME \n"}, 1, {"ERROR: FileStream: bad frame header on standard input"}},
        {{"FRAME 12345678901234567890\n"}, 1, {"ERROR: FileStream: bad frame header on standard input"}},
        {{}, 1, {"ERROR: FileStream: no more frames on standard input"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readStdinInChild(c.chunks, c.frames), c.expected) << c.chunks.size() << " chunks";
}

TEST(FileStream, LargeStandardInputFrameArrivesWhole)
{
    const std::string image = pattern(300000);
    std::string printable = image;
    // Maps every byte to a lower-case letter, because a newline in the frame would break the
    // line-based report.
    for (char& c : printable)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    // The body comes as 100000 + 200000 bytes, and the small frame after it proves that the reader
    // stopped exactly at byte 300000.
    const std::vector<std::string> chunks{"FRAME 300000\n" + printable.substr(0, 100000),
                                          printable.substr(100000), "FRAME 2\nok"};
    EXPECT_EQ(readStdinInChild(chunks, 2), (std::vector<std::string>{printable, "ok"}));
}

TEST(FileStream, CancelledStandardInputReadEndsLikeACutFrame)
{
    // The producer sends part of a frame and then stalls with its end open.
    ZolTest::PipedStdin input;
    // Three of ten bytes are there, so the read has to block for the other seven.
    ASSERT_TRUE(input.write("FRAME 10\nabc"));
    ZolUtil::StdinReadCancel cancel;
    std::string message;
    std::thread reader([&] {
        // Opened on the reading thread, so that the read made there is the one the cancel object
        // governs.
        const ZolUtil::ScopedStdinReadCancel scope(cancel);
        message = messageOf<FileStreamException>([] { FileStream("-", FileStream::Buffered, 0, 0, true); });
    });
    // Gives the reader time to block, so the cancel has to interrupt a waiting read instead of
    // merely preceding it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto asked = std::chrono::steady_clock::now();
    cancel.cancel();
    // Joining before message is read makes the thread's write to it visible here without a lock.
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(message, "FileStream: reading standard input was cancelled");

    // Cancelling is for good under that object; a read under none goes on
    // from where the input stands.
    {
        const ZolUtil::ScopedStdinReadCancel scope(cancel);
        EXPECT_EQ(messageOf<FileStreamException>([] { FileStream("-", FileStream::Buffered, 0, 0, true); }),
                  "FileStream: reading standard input was cancelled");
    }
    // The cancelled read already consumed "abc", so these bytes stand at the start of a header.
    ASSERT_TRUE(input.write("FRAME 2\nok"));
    input.close();
    EXPECT_EQ(contents(FileStream("-", FileStream::Buffered, 0, 0, true)), "ok");
}

// The query must neither block on a silent open pipe nor consume input: after it answers false on
// the closed pipe, the frame can still be read in full.
TEST(FileStream, StandardInputEndsWhenNothingMoreCanArrive)
{
    ZolTest::PipedStdin input;
    EXPECT_FALSE(ZolUtil::standardInputEnded()); // open and silent
    ASSERT_TRUE(input.write("FRAME 2\nok"));
    input.close();
    EXPECT_FALSE(ZolUtil::standardInputEnded()); // closed, a frame still to read
    EXPECT_EQ(contents(FileStream("-", FileStream::Buffered, 0, 0, true)), "ok");
    EXPECT_TRUE(ZolUtil::standardInputEnded());
}

TEST(FileStream, CancelledReaderStopsWaitingForItsTurn)
{
    ZolTest::PipedStdin input; // stalls: nothing is sent
    // Separate objects, so that one reader can be cancelled while the other keeps waiting.
    ZolUtil::StdinReadCancel first, second;
    std::string firstMessage, secondMessage;
    auto readUnder = [](ZolUtil::StdinReadCancel& cancel, std::string& message) {
        const ZolUtil::ScopedStdinReadCancel scope(cancel);
        message = messageOf<FileStreamException>([] { FileStream("-", FileStream::Buffered, 0, 0, true); });
    };
    std::thread reading([&] { readUnder(first, firstMessage); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Started 50 ms after the first reader, which by then is blocked inside its read and holds
    // standard input.
    std::thread waiting([&] { readUnder(second, secondMessage); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second.cancel(); // while the first still holds standard input
    // Returns only if the second reader gives up its place in the queue by itself, since the first
    // is still blocked at this point.
    waiting.join();
    EXPECT_EQ(secondMessage, "FileStream: reading standard input was cancelled");
    // The first reader was not touched by the other cancel and needs its own to end.
    first.cancel();
    reading.join();
    EXPECT_EQ(firstMessage, "FileStream: reading standard input was cancelled");
}
