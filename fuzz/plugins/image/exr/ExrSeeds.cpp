// Seeds of fuzz_fmt_exr: files of the EXR tests' fixtures, one per
// compression and one per layout the reader treats apart.
#include <ExrFixtures.h>
#include <SeedFolder.h>

#include <OpenEXR/ImfTiledRgbaFile.h>

namespace ZolFuzz {

namespace {

using ZolTest::ExrPartSpec;

ExrPartSpec part(const std::vector<std::string>& names, Imf::PixelType type = Imf::HALF)
{
    ExrPartSpec spec;
    for (const std::string& name : names) spec.channels.push_back({name, type});
    return spec;
}

void writeTiled(const std::string& path, Imf::LevelMode levels)
{
    const int width = 12, height = 10;
    std::vector<Imf::Rgba> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + size_t(x)] =
                Imf::Rgba(ZolTest::exrSample(0, x, y), ZolTest::exrSample(1, x, y), ZolTest::exrSample(2, x, y));
    Imf::TiledRgbaOutputFile out(path.c_str(), width, height, 8, 8, levels);
    out.setFrameBuffer(pixels.data(), 1, width);
    for (int level = 0; level < out.numLevels(); ++level)
        out.writeTiles(0, out.numXTiles(level) - 1, 0, out.numYTiles(level) - 1, level);
}

} // namespace

void writeExrSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_exr", 3);
    const std::vector<uint64_t> options = optionVariants(6, 19);
    const std::string path = seeds.scratch() + "/f.exr";
    const auto add = [&](const std::string& name, const std::vector<ExrPartSpec>& parts) {
        ZolTest::writeExr(path, parts);
        seeds.addFile(name, path, options);
    };

    const Imf::Compression compressions[] = {
        Imf::NO_COMPRESSION,    Imf::RLE_COMPRESSION, Imf::ZIPS_COMPRESSION, Imf::ZIP_COMPRESSION,
        Imf::PIZ_COMPRESSION,   Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION, Imf::B44A_COMPRESSION,
        Imf::DWAA_COMPRESSION,  Imf::DWAB_COMPRESSION};
    for (Imf::Compression compression : compressions)
    {
        ExrPartSpec rgba = part({"A", "B", "G", "R"});
        rgba.compression = compression;
        add("rgba-compression" + std::to_string(int(compression)), {rgba});
    }

    add("rgb-float", {part({"B", "G", "R"}, Imf::FLOAT)});
    add("one-uint-channel", {part({"Z"}, Imf::UINT)});

    ExrPartSpec lumaChroma = part({"Y"});
    lumaChroma.channels.push_back({"RY", Imf::HALF, 2, 2});
    lumaChroma.channels.push_back({"BY", Imf::HALF, 2, 2});
    add("luma-chroma", {lumaChroma});

    ExrPartSpec layers = part({"A", "B", "G", "R", "diffuse.B", "diffuse.G", "diffuse.R", "light.Y"});
    add("layers", {layers});

    ExrPartSpec stereo = part({"B", "G", "R", "right.B", "right.G", "right.R"});
    stereo.multiView = {"left", "right"};
    add("multi-view", {stereo});

    ExrPartSpec left = part({"B", "G", "R"}), right = part({"A", "B", "G", "R"});
    left.name = left.view = "left";
    right.name = right.view = "right";
    add("multi-part-views", {left, right});

    ExrPartSpec shifted = part({"B", "G", "R"});
    shifted.dataWindow = Imath::Box2i(Imath::V2i(-2, 3), Imath::V2i(5, 8));
    add("data-window-outside-display", {shifted});
    shifted.dataWindow = Imath::Box2i(Imath::V2i(2, 1), Imath::V2i(5, 4));
    add("data-window-inside-display", {shifted});

    writeTiled(path, Imf::ONE_LEVEL);
    seeds.addFile("tiled", path, options);
    writeTiled(path, Imf::MIPMAP_LEVELS);
    seeds.addFile("tiled-mipmap", path, options);
}

} // namespace ZolFuzz
