// Seeds of fuzz_fmt_tiff: small files of the TIFF tests' fixtures (libtiff's
// tools, ImageMagick, python), each layout and sample type the reader takes
// apart, with the directory before the data so that mutations reach both.
#include <SeedFolder.h>
#include <TiffFixtures.h>

namespace ZolFuzz {

// Writes raw samples, has command-line tools turn them into TIFFs of different layouts, codecs and
// sample types, and adds each file once it is complete. Later steps reuse the first raw image and
// the plain TIFF made from it.
void writeTiffSeeds(const std::string& root)
{
    using namespace TiffTest;
    SeedFolder seeds(root, "fuzz_fmt_tiff", 1);
    // The low two bits are the I/O method and the third adds alpha: 4 and 5 are methods 0 and 1
    // with it.
    const std::vector<uint64_t> options = {0, 1, 2, 3, 4, 5};
    const std::string dir = seeds.scratch();
    // The rearranged copy gets its own name beside the source, and that copy becomes the seed.
    auto add = [&](const std::string& name, const std::string& path) {
        seeds.addFile(name, directoryFirst(path, path + ".first.tif"), options);
    };

    // The sizes given to convert further down must repeat this 16 x 8, as raw files carry no
    // dimensions.
    const RawImage rgb = writeRaw(dir + "/rgb.raw", 16, 8, 3, 1);
    const RawImage rgb16 = writeRaw(dir + "/rgb16.raw", 8, 8, 3, 2);
    for (const Layout& layout : layouts())
    {
        const std::string name = std::string(layout.tiled ? "tiles" : "strips") + (layout.separate ? "-separate" : "");
        add(name + "-lzw", layoutFile(rgb, layout, "lzw", dir + "/" + name + ".tif"));
        add(name + "-16-zip", layoutFile(rgb16, layout, "zip", dir + "/" + name + "16.tif"));
    }
    const std::string base = raw2tiff(rgb, dir + "/base.tif", "-d byte -p rgb -c none");
    // TIFF tile sides are multiples of 16, so this tile reaches past the image's 8 rows.
    add("tiles-16", tiffcp(base, dir + "/tiles16.tif", "-t -w 16 -l 16"));
    add("jpeg", tiffcp(base, dir + "/jpeg.tif", "-c jpeg -r 16"));
    add("packbits", tiffcp(base, dir + "/packbits.tif", "-c packbits"));
    for (const char* type : {"sbyte", "sshort", "slong", "float"})
    {
        // Bytes per sample must match the type passed to raw2tiff: 1 for sbyte, 2 for sshort, 4
        // for slong and float. Each round overwrites grey.raw, already converted by then.
        const RawImage grey = writeRaw(dir + "/grey.raw", 8, 4, 1, std::string(type) == "sbyte" ? 1 : std::string(type) == "sshort" ? 2 : 4);
        add(type, raw2tiff(grey, dir + "/" + type + ".tif", std::string("-d ") + type + " -p minisblack -c none"));
    }
    runTool("convert -size 16x8 -depth 8 rgb:" + rgb.path + " -colors 8 -type Palette -compress none " + dir + "/palette.tif");
    add("palette", dir + "/palette.tif");
    runTool("convert -size 16x8 -depth 8 rgb:" + rgb.path + " -monochrome -compress none " + dir + "/bits.tif");
    add("bits", dir + "/bits.tif");
    // Six values fill 2 x 1 pixels of 3 samples; 65504 is the largest finite half.
    runTool(std::string("python3 ") + MAKE_HALF_TIFF + " " + dir + "/half.tif 2 1 3 0.5 -2 65504 0.001 1 0");
    add("half", dir + "/half.tif");
    // A separate copy, because exiftool and tiffset edit in place and would otherwise change base.
    const std::string exif = tiffcp(base, dir + "/exif.tif", "");
    runTool("exiftool -q -overwrite_original -ExposureTime=1/125 -FNumber=2.8 -ExifIFD:ColorSpace#=1 -Artist=Ann " + exif);
    // Tags 282 and 283 are the horizontal and vertical resolution, set unequal.
    runTool("tiffset -s 282 72 " + exif + "; tiffset -s 283 144 " + exif);
    add("exif", exif);
}

} // namespace ZolFuzz
