/*
 * Converts between float images and Cineon files with three 10-bit samples in each big-endian
 * 32-bit word. Both write() and read() come in a stream form that does the work and a path form
 * that opens the file and calls it. encode() and decode() map single samples, either linearly or
 * through a log curve, with an offset per channel in code units. Rows are stored top first in the
 * file but bottom first in memory, so both directions walk y downwards. Failures are reported as
 * IffExc.
 */
#include "ZolImg/CineonIff.h"

#include "ZolImg/IffExc.h"

#include <Cineon/CineonHeader.h>
#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/HeaderText.h>
#include <FilmScan/ImageSize.h>

#include <ZolExc/Throw.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <vector>

namespace ZolImg {

namespace {

using ZolFB::Cineon::Header;

// A text field: the text (at most width - 1 characters), NUL-padded.
template <size_t N>
void putText(char (&field)[N], const char* text)
{
    ZolFB::FilmScan::HeaderText::write(field, text, 0, true);
}

// An output stream buffer over a checked file: a write that does not reach
// the file makes the stream bad.
class CheckedBuf : public std::streambuf
{
  public:
    explicit CheckedBuf(ZolFB::FilmScan::CheckedOutputFile& file) : m_file(file) {}

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // A failed write reports 0 characters, which makes ostream::write set badbit.
        return m_file.write(s, size_t(n)) ? n : 0;
    }
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to write; the answer must be something other than
        // eof, because eof would signal failure.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return m_file.write(&byte, 1) ? c : traits_type::eof();
    }

  private:
    ZolFB::FilmScan::CheckedOutputFile& m_file;
};

uint32_t bigEndianWord(uint32_t w) { return __builtin_bswap32(w); }

} // namespace

unsigned CineonIff::encode(float value, int offset, bool log)
{
    static const float logFloor = 0.005217989f;
    static const float ln10 = 2.3025851f;
    // Has to come first, since NaN cannot be converted to an unsigned integer.
    if (std::isnan(value)) return 0;
    float code;
    if (log)
    {
        // The floor keeps zero and negative samples out of the logarithm; with offset 0 it lands
        // at about 0.25, which becomes code 0.
        code = std::log(std::max(value, logFloor)) / ln10;
        code = code + 2.28333f;
        code = code * 0.6f;
        code = code / 0.002f;
        code = code + float(offset);
    }
    else
        code = std::fma(value, 1023.0f, float(offset));
    // Limits are applied while the value is still a float, because converting a negative or too
    // large float to unsigned is undefined. Infinity ends as 1023.
    if (!(code > 0.0f)) return 0;
    if (code >= 1023.0f) return 1023;
    return unsigned(code);
}

// The offset is added here just as in encode(), so undoing a non-zero encoding offset takes the
// same number with the opposite sign.
float CineonIff::decode(unsigned code, int offset, bool log)
{
    const int c = int(code) + offset;
    if (log)
    {
        // In C++ the remainder of a negative number is negative, so 1024 is added and the
        // remainder taken again to reach 0..1023: -5 becomes 1019. Code 685 then decodes to about
        // 1.0.
        float t = float(((c % 1024) + 1024) % 1024) * 0.002f;
        t = t / 0.6f;
        t = t + -2.28333f;
        return std::pow(10.0f, t);
    }
    // There is no upper limit: code 1023 with offset 10 gives 1033 / 1023, slightly above 1.
    return float(std::max(0, c)) / 1023.0f;
}

// Writes header and pixels to an open stream. An image without pixels gives a header alone, and a
// null name is recorded as "unnamed".
void CineonIff::write(const FloatImage* image, std::ostream& out, const char* name, int rOffset, int gOffset,
                      int bOffset, bool log)
{
    const int64_t width = image->width, height = image->height;
    const bool hasPixels = width > 0 && height > 0;

    char stamp[257] = {0};
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, 256, "%Y:%m:%d:%H:%M:%S%Z", &local);
    const std::string text = stamp;
    // The stamp starts as "YYYY:MM:DD:HH:MM:SS", so 10 characters give the date and the 8 from
    // index 11 give the time; the zone text after them is dropped. Both fit the 12-byte fields
    // with their terminator.
    const std::string date = text.substr(0, 10);
    const std::string time = text.size() > 11 ? text.substr(11, 8) : "";
    const char* fileName = name ? name : "unnamed";

    Header header;
    std::memset(&header, 0, sizeof header);
    header.file.magic = ZolFB::Cineon::magicNumber;
    header.file.imageOffset = 2048;
    header.file.genericSize = 1024;
    header.file.industrySize = 1024;
    header.file.userSize = 0;
    // The product is formed in 64 bits and then cut to the 32-bit field. A 1920 x 1080 image gives
    // 8294400 + 2048 = 8296448.
    header.file.fileSize = uint32_t((hasPixels ? uint64_t(width) * uint64_t(height) * 4 : 0) + 2048);
    putText(header.file.version, "V4.5");
    putText(header.file.fileName, fileName);
    putText(header.file.creationDate, date.c_str());
    putText(header.file.creationTime, time.c_str());

    // Code 0 is "Top Left", which the row order of the pixel loop below has to match.
    header.image.orientation = 0;
    header.image.channelCount = 3;
    for (int c = 0; c < 3; ++c)
    {
        ZolFB::Cineon::ChannelInformation& channel = header.image.channel[c];
        channel.designator[1] = uint8_t(c + 1);
        channel.bitsPerSample = 10;
        channel.pixelsPerLine = uint32_t(width);
        channel.linesPerImage = uint32_t(height);
        channel.maximumData = 1023.0f;
        channel.maximumQuantity = 2.046f;
    }
    header.format.packing = 5;
    putText(header.origin.fileName, fileName);
    putText(header.origin.creationDate, date.c_str());
    putText(header.origin.creationTime, time.c_str());
    putText(header.origin.inputDevice, "Plimb Software");
    putText(header.origin.deviceModel, "FB");
    header.origin.gamma = 1.0f;
    // From here on the numbers are in file order, so header fields must be filled in before this
    // point.
    header.swap();

    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    if (!out.good()) ZolExc::throwWith<IffExc>("cannot write the Cineon header of ", fileName);
    if (!hasPixels) return;

    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int64_t y = height - 1; y >= 0; --y)
    {
        const ZolMath::Vec4<float>* in = image->pixels + y * width;
        // Red takes bits 22-31, green 12-21 and blue 2-11; the lowest two bits stay 0. The fourth
        // component is not stored.
        for (int64_t x = 0; x < width; ++x)
            row[size_t(x)] = bigEndianWord(encode(in[x].x, rOffset, log) << 22 | encode(in[x].y, gOffset, log) << 12 |
                                           encode(in[x].z, bOffset, log) << 2);
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size() * 4));
    }
    // One check after the loop suffices, because a stream that has gone bad ignores further writes
    // and stays bad.
    if (!out.good()) ZolExc::throwWith<IffExc>("cannot write the pixels of ", fileName);
}

// The file is committed after the whole image has been written without error; an exception leaves
// before commit() is reached.
void CineonIff::write(const FloatImage* image, const char* path, int rOffset, int gOffset, int bOffset, bool log)
{
    ZolFB::FilmScan::CheckedOutputFile file(path);
    if (!file.good()) ZolExc::throwWith<IffExc>("cannot open ", path, ": ", file.errorText());
    CheckedBuf buffer(file);
    std::ostream out(&buffer);
    try
    {
        write(image, out, path, rOffset, gOffset, bOffset, log);
    }
    catch (const IffExc&)
    {
        // The stream version cannot know why a write failed, so its message is replaced by one
        // with the file's own error text.
        ZolExc::throwWith<IffExc>("cannot write ", path, ": ", file.errorText());
    }
    if (!file.commit()) ZolExc::throwWith<IffExc>("cannot write ", path, ": ", file.errorText());
}

// Returns a new image that the caller owns. Alpha is set to 1, as the file has none.
CineonIff::FloatImage* CineonIff::read(std::istream& in, int rOffset, int gOffset, int bOffset, bool log)
{
    Header header;
    std::memset(&header, 0, sizeof header);
    // The first 192 bytes are read and checked alone, so a file of another kind is rejected before
    // the rest of the header is needed.
    in.read(reinterpret_cast<char*>(&header.file), sizeof header.file);
    if (!in.good()) ZolExc::throwWith<IffExc>("cannot read the Cineon file information");
    header.file.swap();
    if (header.file.magic != ZolFB::Cineon::magicNumber)
    {
        std::cerr << "Bad magic number. was supposed to be: " << ZolFB::Cineon::magicNumber << std::endl;
        std::cerr << "Instead got: " << header.file.magic << std::endl;
        ZolExc::throwWith<IffExc>("bad magic number");
    }
    const size_t rest = sizeof header - sizeof header.file;
    in.read(reinterpret_cast<char*>(&header) + sizeof header.file, std::streamsize(rest));
    if (!in.good()) ZolExc::throwWith<IffExc>("the Cineon header is truncated");
    // The file section was swapped above; Header::swap() would reverse it back, so the remaining
    // sections are swapped one by one.
    header.image.swap();
    header.format.swap();
    header.origin.swap();
    header.film.swap();

    const uint32_t width = header.image.channel[0].pixelsPerLine;
    const uint32_t height = header.image.channel[0].linesPerImage;
    if (!ZolFB::FilmScan::plausibleImageSize(width, height)) ZolExc::throwWith<IffExc>("bad image size ", width, " x ", height);
    // Short pixel data is an error (there are no partial images here), found
    // before the image is made when the stream knows its size: a header alone
    // must not make us allocate.
    const std::streamoff dataEnd = std::streamoff(header.file.imageOffset) + std::streamoff(width) * height * 4;
    if (in.seekg(0, std::ios::end) && in.tellg() != std::streampos(-1) && in.tellg() < dataEnd)
        ZolExc::throwWith<IffExc>("the Cineon pixel data is truncated");
    // The size probe may have failed on a stream that cannot seek; its error state must be cleared
    // before the stream is used again.
    in.clear();
    in.seekg(std::streamoff(header.file.imageOffset), std::ios::beg);
    // Held by a unique_ptr so that the image is freed if a row turns out to be short; release()
    // hands it over at the end.
    std::unique_ptr<FloatImage> image(new FloatImage(width, height));

    std::vector<uint32_t> row(width);
    for (int64_t y = int64_t(height) - 1; y >= 0; --y)
    {
        in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size() * 4));
        if (!in.good()) ZolExc::throwWith<IffExc>("the Cineon pixel data is truncated");
        ZolMath::Vec4<float>* out = image->pixels + y * int64_t(width);
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t w = bigEndianWord(row[x]);
            out[x] = ZolMath::Vec4<float>(decode((w >> 22) & 0x3FF, rOffset, log), decode((w >> 12) & 0x3FF, gOffset, log),
                                          decode((w >> 2) & 0x3FF, bOffset, log), 1.0f);
        }
    }
    return image.release();
}

CineonIff::FloatImage* CineonIff::read(const char* path, int rOffset, int gOffset, int bOffset, bool log)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) ZolExc::throwWith<IffExc>("cannot open ", path);
    return read(in, rOffset, gOffset, bOffset, log);
}

} // namespace ZolImg
