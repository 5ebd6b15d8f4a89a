// Seeds of fuzz_fmt_nsimage: the stand-in tests' files (ImageMagick PNG and
// JPEG with exiftool's EXIF entries, TIFF written byte by byte, a planar
// copy by tiffcp), each with and without a leading drawing representation.
#include <SeedFolder.h>
#include <StandInImageFiles.h>

namespace ZolFuzz {

void writeNsimageSeeds(const std::string& root)
{
    using namespace AppKitTest;
    SeedFolder seeds(root, "fuzz_fmt_nsimage", 1);
    const std::vector<uint64_t> options = {0, 1};
    const std::string dir = seeds.scratch();
    const auto add = [&](const std::string& name) { seeds.addFile(name, dir + "/" + name, options); };

    writeWithImageMagick(dir + "/rgba8.png", "PNG32", 5, 3, "rgba", 8, pattern(5 * 3 * 4));
    add("rgba8.png");
    writeWithImageMagick(dir + "/rgb16.png", "PNG64", 4, 2, "rgba", 16, pattern(4 * 2 * 8));
    add("rgb16.png");
    writeWithImageMagick(dir + "/exif.jpg", "JPEG", 8, 8, "rgb", 8, pattern(8 * 8 * 3));
    setExif(dir + "/exif.jpg", "-ExposureTime=1/250 -FNumber=5.6 -ISO=200 -ExifVersion=0231 -SubjectArea='1 2 3'");
    add("exif.jpg");
    writeTiff(dir + "/grey8.tif", {7, 2, 1, 8, false, 1}, pattern(7 * 2));
    add("grey8.tif");
    writeTiff(dir + "/white1.tif", {11, 2, 1, 1, false, 0}, pattern(2 * 2));
    add("white1.tif");
    writeTiff(dir + "/float.tif", {3, 2, 3, 32, true, 2}, pattern(3 * 2 * 12));
    add("float.tif");
    writeTiff(dir + "/grey4.tif", {4, 2, 1, 4, false, 1}, pattern(2 * 2));
    add("grey4.tif");
    writeTiff(dir + "/rgb.tif", {5, 2, 3, 8, false, 2}, pattern(5 * 2 * 3));
    writePlanarCopy(dir + "/rgb.tif", dir + "/planar.tif");
    add("planar.tif");
}

} // namespace ZolFuzz
