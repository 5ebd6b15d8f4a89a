#ifndef ZOLIMG_CINEONIFF_H
#define ZOLIMG_CINEONIFF_H

#include <ZolImg/Image.h>
#include <ZolMath/Vec4.h>

#include <istream>
#include <ostream>

namespace ZolImg {

// Cineon files as float RGBA images: one big-endian word of three 10-bit codes
// per pixel, coded linearly (code / 1023) or with the Cineon film curve. The
// offsets are added to the red, green and blue codes; failures throw IffExc.
class CineonIff
{
  public:
    using FloatImage = Image<ZolMath::Vec4<float>>;

    // A new image that the caller owns; alpha is 1.
    static FloatImage* read(std::istream& in, int rOffset, int gOffset, int bOffset, bool log);
    static FloatImage* read(const char* path, int rOffset, int gOffset, int bOffset, bool log);
    // `name` (null: "unnamed") goes into the header's file-name fields.
    static void write(const FloatImage* image, std::ostream& out, const char* name, int rOffset, int gOffset,
                      int bOffset, bool log);
    // Writes the file whole or not at all (a failed write removes it).
    static void write(const FloatImage* image, const char* path, int rOffset, int gOffset, int bOffset, bool log);

    // The coding of one value, and its inverse.
    static unsigned encode(float value, int offset, bool log);
    static float decode(unsigned code, int offset, bool log);
};

} // namespace ZolImg

#endif
