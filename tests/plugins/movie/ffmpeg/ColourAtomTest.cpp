// The colour description of video tracks: the colour atom of MP4 and
// QuickTime files read by our own box reader, the codec's codes, and the
// codec rules when the file says nothing.
#include "MovieFFMpegFixture.h"

#include <ZolFB/ColorSpace.h>
#include <cstdlib>
#include <functional>

namespace {

using ZolFB::ColorSpace;

// setparams tags the frames with the three BT.709 codes, and +write_colr makes the muxer store
// them in a colour atom. The damaged-atom cases start from the same movie, because they need a
// well-formed atom to spoil.
const char* const bt709ProRes = "-f lavfi -i testsrc=size=64x48:rate=24:duration=1 -vf "
                                "setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709 -c:v prores "
                                "-movflags +write_colr";

// The edit receives the offset of the atom's size field. From there the type is at +4, the
// parameter type ('nclc', 'nclx' or 'prof') at +8 and the codes at +12, so an edit must add these
// offsets itself.
std::string editColourAtom(const std::string& path, const std::string& copy,
                           const std::function<void(std::string&, size_t)>& edit)
{
    return editBox(path, copy, "colr", edit);
}

} // namespace

TEST_F(MovieFFMpegFixture, ColourAtomDescribesProRes)
{
    const ZolMovie::MovieInfo movie = info(makeMovie("colr.mov", bt709ProRes));
    // ffprobe has to see the codes first. Otherwise a failure below could come from how ffmpeg
    // wrote the movie and not from our reader.
    ASSERT_EQ(probe(file("colr.mov"), "stream=color_primaries"), "bt709");
    const ZolFB::FrameBuffer& a = movie.proxy;
    EXPECT_EQ(attributeText(a, "COLR/ParameterType"), "nclc");
    EXPECT_EQ(attributeText(a, "COLR/Primaries"), "ITU-R BT709 (1)");
    EXPECT_EQ(attributeText(a, "COLR/Transfer"), "ITU-R BT709 (1)");
    EXPECT_EQ(attributeText(a, "COLR/Matrix"), "ITU-R BT709 (1)");
    // The codec attributes stay absent when the atom is read: the two sources are alternatives,
    // and the COLR names show which one answered.
    EXPECT_EQ(attributeText(a, "Codec/Primaries"), noAttribute);
    EXPECT_EQ(a.primaryColorSpace(), ColorSpace::Rec709());
    EXPECT_EQ(a.transferFunction(), ColorSpace::Rec709());
    EXPECT_EQ(a.conversion(), ColorSpace::Rec709());
    // Besides the named colour space, the picture carries the chromaticities themselves; (0.64,
    // 0.33) is the red point of BT.709.
    EXPECT_EQ(attributeText(a, ColorSpace::RedPrimary()), "(0.64, 0.33)");
}

TEST_F(MovieFFMpegFixture, CodecCodesDescribeStreamsWithoutColourAtom)
{
    const std::string h264 = "-f lavfi -i testsrc=size=64x48:rate=24:duration=1 -c:v libx264 -pix_fmt yuv420p -vf ";
    // Matroska has no colour atom, so the codes can only arrive through the codec. BT.2020 with
    // SMPTE 2084 differs from the H.264 rules tested further down (BT.709 matrix), so falling back
    // to those rules by mistake would show.
    const ZolMovie::MovieInfo described = info(
        makeMovie("described.mkv", h264 + "setparams=color_primaries=bt2020:color_trc=smpte2084:colorspace=bt2020nc"));
    EXPECT_EQ(attributeText(described.proxy, "Codec/Primaries"), "ITU-R BT2020 (9)");
    EXPECT_EQ(attributeText(described.proxy, "Codec/Transfer"), "SMPTE-2084 (16)");
    EXPECT_EQ(attributeText(described.proxy, "Codec/Matrix"), "ITU-R BT2020 NCL (9)");
    EXPECT_EQ(described.proxy.transferFunction(), ColorSpace::SMPTE2084());
    EXPECT_EQ(described.proxy.primaryColorSpace(), ColorSpace::Rec2020());
    EXPECT_EQ(attributeText(described.proxy, "COLR/ParameterType"), noAttribute);

    // An MP4 file carries the same codes in an 'nclx' colour atom.
    const ZolMovie::MovieInfo atom = info(
        makeMovie("described.mp4", h264 + "setparams=color_primaries=bt2020:color_trc=smpte2084:colorspace=bt2020nc"));
    EXPECT_EQ(attributeText(atom.proxy, "COLR/ParameterType"), "nclx");
    EXPECT_EQ(attributeText(atom.proxy, "COLR/Transfer"), "SMPTE-2084 (16)");

    // Transfer unspecified: the rules for H.264, and the transfer of the variable.
    const std::string path = makeMovie("partial.mkv", h264 + "setparams=color_primaries=bt709:colorspace=bt709");
    // The lambda ends the life of the environment setting right after the one description is made,
    // so the variable cannot reach anything run later in the process.
    const ZolMovie::MovieInfo ruled = [&] {
        const ZolTest::ScopedEnv transfer("XQ_DEFAULT_QTCOLR_TRANSFER", "Gamma 2.4");
        return info(path);
    }();
    // Primaries and matrix were given as BT.709, yet no codec attribute is expected: one
    // unspecified code of the three is enough for the rules to take over from the codes.
    EXPECT_EQ(attributeText(ruled.proxy, "Codec/Primaries"), noAttribute);
    EXPECT_EQ(ruled.proxy.conversion(), ColorSpace::Rec709());
    EXPECT_EQ(ruled.proxy.range(), ColorSpace::VideoRange());
    EXPECT_EQ(ruled.proxy.transferFunction(), "Gamma 2.4");
}

TEST_F(MovieFFMpegFixture, ProfileColourAtomAttachesTheProfile)
{
    // An atom of unspecified codes changed to 'prof': its six code bytes become the profile.
    const std::string unspecified =
        makeMovie("nclc.mov", "-f lavfi -i testsrc=size=64x48:rate=24:duration=1 -c:v prores -movflags +write_colr");
    // The parameter type sits 8 bytes in, after the 4-byte size and the 4-byte type. Four letters
    // replace four letters, so no box size or file offset has to be corrected.
    const std::string path = editColourAtom(
        unspecified, file("prof.mov"), [](std::string& bytes, size_t atom) { bytes.replace(atom + 8, 4, "prof"); });
    const ZolMovie::MovieInfo movie = info(path);
    EXPECT_EQ(attributeText(movie.proxy, "COLR/ParameterType"), "prof");
    EXPECT_EQ(movie.proxy.transferFunction(), ColorSpace::ICCProfile());
    EXPECT_EQ(movie.proxy.primaryColorSpace(), ColorSpace::ICCProfile());
    // Each of the three codes is a 16-bit big-endian 2 (unspecified), which gives the bytes 0, 2
    // three times over. Seeing exactly these shows that the profile starts right after the
    // parameter type and ends with the atom.
    EXPECT_EQ(attributeText(movie.proxy, ColorSpace::ICCProfileData()), "0, 2, 0, 2, 0, 2");

    // With the variable set, the same six bytes are read as codes again, so Primaries reports 2.
    // ParameterType still tells what the file says.
    const ZolMovie::MovieInfo ignored = [&] {
        const ZolTest::ScopedEnv ignoreProfile("ZOL_MIOFFMPEG_IGNORE_ICC_PROFILE", "");
        return info(path);
    }();
    EXPECT_EQ(attributeText(ignored.proxy, ColorSpace::ICCProfileData()), noAttribute);
    EXPECT_EQ(attributeText(ignored.proxy, "COLR/Primaries"), "UNSPECIFIED (2)");
    EXPECT_EQ(attributeText(ignored.proxy, "COLR/ParameterType"), "prof");
}

// One way to spoil the atom's size field. The name becomes the suffix of the test's name, and the
// edit gets the whole file's bytes with the offset of the size field.
struct LyingAtom
{
    const char* name;
    std::function<void(std::string&, size_t)> edit;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as a dump of the struct's bytes.
void PrintTo(const LyingAtom& atom, std::ostream* out) { *out << atom.name; }

class LyingColourAtom : public MovieFFMpegFixture, public ::testing::WithParamInterface<LyingAtom>
{
};

TEST_P(LyingColourAtom, IsNotRead)
{
    // Only the size field differs from the good movie, so a changed result can come from nothing
    // but the check of that size.
    const std::string path = editColourAtom(makeMovie("good.mov", bt709ProRes), file("lying.mov"), GetParam().edit);
    const ZolMovie::MovieInfo movie = info(path);
    // Our reader skips the atom; the codec's own codes still describe the colour.
    EXPECT_EQ(attributeText(movie.proxy, "COLR/ParameterType"), noAttribute);
    // The same movie with an intact atom gives no Codec attributes, so this text proves that the
    // fallback was taken. The width shows that the rest of the file was still read.
    EXPECT_EQ(attributeText(movie.proxy, "Codec/Primaries"), "ITU-R BT709 (1)");
    EXPECT_EQ(movie.width, 64);
}

// The sizes cover each bound. 0xFFFFFFF0 runs past the end of the file, 4096 past the enclosing
// sample entry, and 3 is less than the 8 bytes of size and type. A size of 1 announces a 64-bit
// size after the type, so 'nclc' and the first two codes are taken for it: 0x6E636C6300010001, far
// larger than the file.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LyingColourAtom,
    ::testing::Values(
        LyingAtom{"LargerThanTheFile", [](std::string& b, size_t at) { putBigEndian(b, at, 0xFFFFFFF0u, 4); }},
        LyingAtom{"LargerThanItsSampleEntry", [](std::string& b, size_t at) { putBigEndian(b, at, 4096, 4); }},
        LyingAtom{"SmallerThanItsHeader", [](std::string& b, size_t at) { putBigEndian(b, at, 3, 4); }},
        LyingAtom{"HugeLargeSize", [](std::string& b, size_t at) { putBigEndian(b, at, 1, 4); }}),
    [](const auto& info) { return std::string(info.param.name); });
