// Seeds of fuzz_fmt_jpeg: small files of the JPEG tests' fixtures, made with
// ImageMagick: baseline 4:2:0 and 4:4:4, progressive, grey, with comment,
// EXIF and profile markers; each with every I/O method and storage format.
#include <JpegFiles.h>
#include <SeedFolder.h>

namespace ZolFuzz {

void writeJpegSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_jpeg", 1);
    const std::vector<uint64_t> options = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::string picture = "-seed 3 -size 24x16 plasma:red-blue ";
    const std::pair<const char*, std::string> files[] = {
        {"baseline-420", picture + "-sampling-factor 2x2"},
        {"baseline-444", picture + "-sampling-factor 1x1"},
        {"progressive", picture + "-interlace JPEG"},
        {"grey", picture + "-colorspace Gray"},
        {"comment-density", picture + "-set comment words -units PixelsPerInch -density 72x144"},
        {"profile", picture + "-profile /usr/share/color/icc/colord/sRGB.icc"},
        {"cmyk", picture + "-colorspace CMYK"},
    };
    const std::string path = seeds.scratch() + "/f.jpg";
    for (const auto& f : files)
    {
        convertTo(path, f.second);
        seeds.addFile(f.first, path, options);
    }
}

} // namespace ZolFuzz
