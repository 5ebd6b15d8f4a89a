/*
 * Turns frame buffers of differing layouts, primaries and transfer curves into plain RGB, either
 * as linear Rec. 709 or with curve and primaries left alone. Both public conversions first test
 * whether there is anything to do and return the caller's own buffer if not. Otherwise
 * rgbFloatWork makes one interleaved float copy and chromaToRGB rewrites its luminance and chroma
 * channels as R, G, B. Only convertToLinearRGB709 goes on to linearizeAndConvert, which undoes the
 * curve and then applies a 3 x 3 matrix built from the primaries. The attributes are updated last,
 * so that they describe the new pixels.
 */
#include "SampleAccess.h"
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>
#include <cmath>
#include <iostream>
#include <memory>

namespace ZolFB {

namespace {

using Matrix = double[3][3];

// CIE xy coordinates, x at index 0 and y at index 1; rgbToXYZ and bradford divide by index 1.
struct Chromaticities
{
    double white[2], red[2], green[2], blue[2];
};

const Chromaticities rec709 = {{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

// Primaries of the colour spaces known by name.
bool namedChromaticities(const std::string& name, Chromaticities& c)
{
    // Holds pointers to the name functions rather than copies of the strings, so each name is
    // fetched when it is compared. On no match `c` is left untouched and the result is false.
    static const struct
    {
        const std::string& (*name)();
        Chromaticities value;
    } table[] = {
        {&ColorSpace::Rec709, rec709},
        {&ColorSpace::sRGB, rec709},
        {&ColorSpace::Rec2020, {{0.3127, 0.3290}, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}},
        {&ColorSpace::Rec601, {{0.3127, 0.3290}, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}}},
        {&ColorSpace::SMPTE_C, {{0.3127, 0.3290}, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}}},
        {&ColorSpace::ACES, {{0.32168, 0.33767}, {0.7347, 0.2653}, {0.0, 1.0}, {0.0001, -0.0770}}},
        {&ColorSpace::P3, {{0.3127, 0.3290}, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}},
        {&ColorSpace::AdobeRGB, {{0.3127, 0.3290}, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}},
        {&ColorSpace::CIEXYZ, {{1.0 / 3, 1.0 / 3}, {1, 0}, {0, 1}, {0, 0}}},
    };
    for (const auto& entry : table)
        if (entry.name() == name)
        {
            c = entry.value;
            return true;
        }
    return false;
}

// Explicit primaries on the buffer win over a named colour space. False means that neither gave
// usable coordinates, and the callers then do without a primaries conversion or fall back to other
// weights.
bool primariesOf(const FrameBuffer& fb, Chromaticities& c)
{
    if (fb.hasPrimaries())
    {
        const std::string* keys[] = {&ColorSpace::WhitePrimary(), &ColorSpace::RedPrimary(),
                                     &ColorSpace::GreenPrimary(), &ColorSpace::BluePrimary()};
        // Must stay in the same order as `keys`, since the loop pairs the two arrays by index.
        double* targets[] = {c.white, c.red, c.green, c.blue};
        for (int i = 0; i < 4; ++i)
        {
            const auto& v = fb.attributeValue<ZolMath::Vec2<float>>(*keys[i]);
            targets[i][0] = v.x;
            targets[i][1] = v.y;
        }
        return true;
    }
    return fb.hasPrimaryColorSpace() && namedChromaticities(fb.primaryColorSpace(), c);
}

bool sameChromaticities(const Chromaticities& a, const Chromaticities& b)
{
    const double* pa = &a.white[0];
    const double* pb = &b.white[0];
    for (int i = 0; i < 8; ++i)
        if (std::fabs(pa[i] - pb[i]) > 1e-4) return false;
    return true;
}

// Sums into a local matrix first, so `result` may be the same matrix as `a` or `b`; bradford and
// toRec709Matrix both multiply in place this way.
void multiply(const Matrix a, const Matrix b, Matrix result)
{
    Matrix r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result[i][j] = r[i][j];
}

// Inverse by cofactors over the determinant. `result` is written while `m` is still being read, so
// the two must be different matrices. A determinant near zero returns false and leaves `result`
// unset.
bool invert(const Matrix m, Matrix result)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Taking the indices cyclically yields the cofactor signs without a separate factor of
            // -1, and swapping i and j transposes. For i = 0, j = 1 this gives (m[2][1] * m[0][2]
            // - m[2][2] * m[0][1]) / det.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            result[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return true;
}

// RGB -> XYZ of a set of primaries.
bool rgbToXYZ(const Chromaticities& c, Matrix result)
{
    const double* p[3] = {c.red, c.green, c.blue};
    Matrix m;
    for (int j = 0; j < 3; ++j)
    {
        if (p[j][1] == 0.0 && p[j][0] == 0.0 && j == 2)
        {
            m[0][j] = 0;
            m[1][j] = 0;
            m[2][j] = 1;
            continue;
        }
        if (p[j][1] == 0.0) return false;
        // Each column is the XYZ of a primary scaled to Y = 1, that is x/y, 1, z/y. Rec. 709 red
        // (0.64, 0.33) becomes about 1.939, 1, 0.091.
        m[0][j] = p[j][0] / p[j][1];
        m[1][j] = 1.0;
        m[2][j] = (1.0 - p[j][0] - p[j][1]) / p[j][1];
    }
    if (c.white[1] == 0.0) return false;
    const double white[3] = {c.white[0] / c.white[1], 1.0, (1.0 - c.white[0] - c.white[1]) / c.white[1]};
    Matrix inverse;
    if (!invert(m, inverse)) return false;
    for (int j = 0; j < 3; ++j)
    {
        // Solves for the amount of each primary that makes RGB (1, 1, 1) land exactly on the white
        // point with Y = 1. The middle row of the result therefore holds the luminance weights,
        // which rgbFloatWork reads back.
        const double s = inverse[j][0] * white[0] + inverse[j][1] * white[1] + inverse[j][2] * white[2];
        for (int i = 0; i < 3; ++i) result[i][j] = m[i][j] * s;
    }
    return true;
}

// Bradford adaptation of XYZ from one white point to another.
void bradford(const double from[2], const double to[2], Matrix result)
{
    static const Matrix cone = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    Matrix coneInverse;
    invert(cone, coneInverse);
    // Cone response of a white point at Y = 1. It divides by the white's y, so callers must have
    // ruled out zero; toRec709Matrix does so by calling rgbToXYZ first.
    auto response = [](const double w[2], double out[3]) {
        const double xyz[3] = {w[0] / w[1], 1.0, (1.0 - w[0] - w[1]) / w[1]};
        for (int i = 0; i < 3; ++i) out[i] = cone[i][0] * xyz[0] + cone[i][1] * xyz[1] + cone[i][2] * xyz[2];
    };
    double a[3], b[3];
    response(from, a);
    response(to, b);
    // Scales each cone response by the ratio of target to source white. With equal white points
    // this is the identity and the adaptation has no effect beyond rounding.
    Matrix scale = {{b[0] / a[0], 0, 0}, {0, b[1] / a[1], 0}, {0, 0, b[2] / a[2]}};
    multiply(coneInverse, scale, result);
    multiply(result, cone, result);
}

// The matrix from linear RGB of `source` primaries to linear Rec. 709.
bool toRec709Matrix(const Chromaticities& source, Matrix result)
{
    Matrix toXYZ, fromXYZ, rec709ToXYZ, adapt;
    if (!rgbToXYZ(source, toXYZ) || !rgbToXYZ(rec709, rec709ToXYZ) || !invert(rec709ToXYZ, fromXYZ)) return false;
    bradford(source.white, rec709.white, adapt);
    // Matrices apply from right to left: source RGB to XYZ, then white adaptation, then XYZ to
    // Rec. 709. Changing the order of these products changes the result.
    multiply(adapt, toXYZ, result);
    multiply(fromXYZ, result, result);
    return true;
}

// --- transfer functions ---------------------------------------------------------

enum class Transfer
{
    None,
    SRGB,
    Video, // Rec. 709 / 601 / 2020 camera curve
    Gamma,
    CineonLog,
    Unknown
};

// A missing, empty or linear transfer function means no curve. A name without a case here gives
// Unknown, which leaves values as they are and makes convertToLinearRGB709 print a warning.
Transfer transferOf(const FrameBuffer& fb)
{
    if (!fb.hasTransferFunction()) return Transfer::None;
    const std::string name = fb.transferFunction();
    if (name == ColorSpace::Linear() || name.empty()) return Transfer::None;
    if (name == ColorSpace::sRGB()) return Transfer::SRGB;
    if (name == ColorSpace::Rec709() || name == ColorSpace::Rec601() || name == ColorSpace::Rec2020() ||
        name == ColorSpace::SMPTE_C())
        return Transfer::Video;
    if (name == ColorSpace::Gamma()) return Transfer::Gamma;
    if (name == ColorSpace::CineonLog()) return Transfer::CineonLog;
    return Transfer::Unknown;
}

float floatAttribute(const FrameBuffer& fb, const std::string& name, float fallback)
{
    // The cast gives null both for a missing attribute and for one of another type, so either case
    // takes the fallback.
    auto* a = dynamic_cast<const TypedFBAttribute<float>*>(fb.findAttribute(name));
    return a ? a->value() : fallback;
}

// Decodes one channel value to linear light. The parameters are read from the buffer once, so that
// the per-pixel call does no attribute lookups.
struct Linearizer
{
    Transfer transfer = Transfer::None;
    double gamma = 2.2;
    // White and black points are 10-bit code values from 0 to 1023, not normalised ones.
    double white = 685.0;
    double blackOffset = 0.0;

    explicit Linearizer(const FrameBuffer& fb) : transfer(transferOf(fb))
    {
        gamma = floatAttribute(fb, ColorSpace::Gamma(), 2.2f);
        // Written as a negated comparison so that NaN is replaced too, along with zero and
        // negative values.
        if (!(gamma > 0.0)) gamma = 2.2;
        white = floatAttribute(fb, ColorSpace::WhitePoint(), 685.0f);
        const double black = floatAttribute(fb, ColorSpace::BlackPoint(), 95.0f);
        // Linear value of the black code before rescaling. With the defaults, (95 - 685) * 0.002 /
        // 0.6 is about -1.967, and ten to that power about 0.0108.
        blackOffset = std::pow(10.0, (black - white) * 0.002 / 0.6);
    }

    double operator()(double v) const
    {
        // The power curves work on the magnitude and put the sign back, because pow of a negative
        // base with a fractional exponent is NaN. For sRGB, 0.5 gives about 0.214 and -0.5 about
        // -0.214.
        const double sign = v < 0 ? -1.0 : 1.0;
        const double a = std::fabs(v);
        switch (transfer)
        {
        case Transfer::SRGB: return sign * (a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4));
        case Transfer::Video: return sign * (a < 0.081 ? a / 4.5 : std::pow((a + 0.099) / 1.099, 1.0 / 0.45));
        case Transfer::Gamma: return sign * std::pow(a, gamma);
        case Transfer::CineonLog:
            // Subtracting the offset and rescaling maps the black code to 0 and the white code to
            // 1. Codes above white give values over 1, which are kept.
            return (std::pow(10.0, (v * 1023.0 - white) * 0.002 / 0.6) - blackOffset) / (1.0 - blackOffset);
        default: return v;
        }
    }
};

// --- pixel pipeline ----------------------------------------------------------------

void yuvWeights(const std::string& conversion, double& kr, double& kb)
{
    // Any other conversion name, an empty one included, gets the Rec. 709 weights.
    if (conversion == ColorSpace::Rec601() || conversion == ColorSpace::SMPTE_C())
        kr = 0.299, kb = 0.114;
    else if (conversion == ColorSpace::Rec2020())
        kr = 0.2627, kb = 0.0593;
    else if (conversion == ColorSpace::SMPTE240M())
        kr = 0.212, kb = 0.087;
    else
        kr = 0.2126, kb = 0.0722;
}

// Earlier names in the list take precedence. If none is present the fallback position is used, or
// -1 when the buffer has too few channels for it.
int findChannel(const FrameBuffer& fb, std::initializer_list<const char*> names, int fallback)
{
    for (const char* name : names)
    {
        const int i = fb.channelIndex(name);
        if (i >= 0) return i;
    }
    return fallback < fb.numChannels() ? fallback : -1;
}

// Rewrites the first three channels of the float buffer `work` as R, G, B from
// Y and two chroma channels; other channels follow unchanged.
void chromaToRGB(FrameBuffer& work, bool yryby, const FrameBuffer& source, double kr, double kb)
{
    const int yi = findChannel(work, {"Y"}, 0);
    const int ui = yryby ? findChannel(work, {"RY"}, 1) : findChannel(work, {"U", "Cb"}, 1);
    const int vi = yryby ? findChannel(work, {"BY"}, 2) : findChannel(work, {"V", "Cr"}, 2);
    // The three roles must fall on three distinct channels. A positional fallback can collide with
    // a channel found by name, and the scratch pixel below also relies on exactly three being
    // taken out of `others`.
    if (yi < 0 || ui < 0 || vi < 0 || yi == ui || ui == vi || yi == vi)
        throw Exception("convertToLinearRGB709: cannot find the luminance and chroma channels");

    // An unlabelled range counts as video range only for integer Y, Cb, Cr data. The type is taken
    // from `source` because `work` is already float. In 8-bit terms luminance 16 maps to 0 and 235
    // to 1.
    const bool videoRange =
        source.range() == ColorSpace::VideoRange() ||
        (source.range().empty() && !detail::isFloat(source.dataType()) && !yryby);
    const double yOffset = videoRange ? 16.0 / 255.0 : 0.0, yScale = videoRange ? 255.0 / 219.0 : 1.0;
    const double cScale = videoRange ? 255.0 / 224.0 : 1.0;

    std::vector<int> others;
    for (int c = 0; c < work.numChannels(); ++c)
        if (c != yi && c != ui && c != vi) others.push_back(c);

    FrameBuffer::StringVector names = {"R", "G", "B"};
    for (int c : others) names.push_back(work.channelName(c));
    // Scratch pixel: the source channels can sit at any position, so writing R, G, B straight into
    // the row could overwrite a value not yet read.
    std::vector<float> pixel(size_t(work.numChannels()));
    for (int y = 0; y < work.height(); ++y)
    {
        float* row = work.scanline<float>(y);
        for (int x = 0; x < work.width(); ++x)
        {
            float* p = row + size_t(x) * size_t(work.numChannels());
            double r, g, b;
            if (yryby)
            {
                const double lum = p[yi];
                // The chroma channels hold (R - Y) / Y and (B - Y) / Y, so adding one and
                // multiplying by Y restores R and B. Green follows from Y being the weighted sum
                // of all three.
                r = (p[ui] + 1.0) * lum;
                b = (p[vi] + 1.0) * lum;
                g = (lum - kr * r - kb * b) / (1.0 - kr - kb);
            }
            else
            {
                const double lum = (p[yi] - yOffset) * yScale;
                const double cb = (p[ui] - 0.5) * cScale;
                const double cr = (p[vi] - 0.5) * cScale;
                // Chroma is centred on zero and spans 0.5 either way, hence the factor 2 * (1 -
                // kr), which is 1.5748 for a kr of 0.2126.
                r = lum + 2.0 * (1.0 - kr) * cr;
                b = lum + 2.0 * (1.0 - kb) * cb;
                g = (lum - kr * r - kb * b) / (1.0 - kr - kb);
            }
            for (size_t i = 0; i < others.size(); ++i) pixel[3 + i] = p[others[i]];
            pixel[0] = float(r);
            pixel[1] = float(g);
            pixel[2] = float(b);
            std::copy(pixel.begin(), pixel.end(), p);
        }
    }
    for (int c = 0; c < work.numChannels(); ++c) work.setChannelName(c, names[size_t(c)]);
}

// Undoes the curve before applying the matrix, as mixing primaries is valid only on linear values.
// Channels after the third, such as alpha, are untouched; with fewer than three channels only the
// curve is applied.
void linearizeAndConvert(FrameBuffer& work, const Linearizer& linearize, const Matrix* matrix)
{
    const int colourChannels = std::min(work.numChannels(), 3);
    for (int y = 0; y < work.height(); ++y)
    {
        float* row = work.scanline<float>(y);
        for (int x = 0; x < work.width(); ++x)
        {
            float* p = row + size_t(x) * size_t(work.numChannels());
            double v[3] = {0, 0, 0};
            // All the inputs are gathered before any output is written, since each output of the
            // matrix depends on all three.
            for (int c = 0; c < colourChannels; ++c) v[c] = linearize(p[c]);
            if (matrix && colourChannels == 3)
                for (int c = 0; c < 3; ++c)
                    p[c] = float((*matrix)[c][0] * v[0] + (*matrix)[c][1] * v[1] + (*matrix)[c][2] * v[2]);
            else
                for (int c = 0; c < colourChannels; ++c) p[c] = float(v[c]);
        }
    }
}

// One interleaved float copy of `fb`, its YUV or Y-RY-BY turned into RGB;
// transfer function and primaries are left as they are.
std::unique_ptr<FrameBuffer> rgbFloatWork(const FrameBuffer* fb, bool yuv, bool yryby)
{
    std::unique_ptr<const FrameBuffer> merged;
    // Gives either `fb` itself or a new buffer; only the new one is owned and freed here.
    const FrameBuffer* current = mergePlanes(fb);
    if (current != fb) merged.reset(current);
    const FrameBuffer* converted = copyConvert(current, FrameBuffer::FLOAT);
    std::unique_ptr<FrameBuffer> work;
    // Three cases of ownership: a new float buffer is taken over, a merged buffer that was already
    // float is passed on, and the caller's own buffer is copied so that it is not modified.
    if (converted != current)
        work.reset(const_cast<FrameBuffer*>(converted));
    else if (merged)
        work.reset(const_cast<FrameBuffer*>(merged.release()));
    else
        work.reset(current->copy());
    merged.reset();

    if (yuv || yryby)
    {
        // Y-RY-BY luminance weights follow the image's primaries; YUV ones its conversion.
        double kr, kb;
        Matrix toXYZ;
        Chromaticities primaries;
        // The middle row of the RGB to XYZ matrix gives the luminance weights, about 0.2126 and
        // 0.0722 for Rec. 709 primaries.
        if (yryby && primariesOf(*fb, primaries) && rgbToXYZ(primaries, toXYZ))
            kr = toXYZ[1][0], kb = toXYZ[1][2];
        else
            yuvWeights(fb->conversion(), kr, kb);
        chromaToRGB(*work, yryby, *fb, kr, kb);
    }
    return work;
}

// The packed Cb, Y, Cr layouts count as YUV by data type alone, whatever the flag says.
bool isYUVData(const FrameBuffer* fb)
{
    return fb->isYUV() || fb->dataType() == FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 ||
           fb->dataType() == FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8;
}

} // namespace

// The cast is sound because the result is either the caller's own non-const buffer or a newly made
// one.
FrameBuffer* convertToLinearRGB709(FrameBuffer* fb)
{
    return const_cast<FrameBuffer*>(convertToLinearRGB709(const_cast<const FrameBuffer*>(fb)));
}

const FrameBuffer* convertToLinearRGB709(const FrameBuffer* fb)
{
    detail::requireBuffer(fb, "convertToLinearRGB709");
    const bool packed = detail::isPacked(fb->dataType());
    const bool yuv = isYUVData(fb);
    const bool yryby = fb->isYRYBY();
    const Linearizer linearize(*fb);
    if (linearize.transfer == Transfer::Unknown)
        std::cerr << "WARNING: convertToLinearRGB709: transfer function \"" << fb->transferFunction()
                  << "\" is not known, values are left as they are" << std::endl;

    Chromaticities source;
    Matrix matrix;
    const bool convertPrimaries = primariesOf(*fb, source) &&
                                  !sameChromaticities(source, rec709) && toRec709Matrix(source, matrix);
    const bool curve = linearize.transfer != Transfer::None && linearize.transfer != Transfer::Unknown;
    // Returns the argument itself when nothing needs changing, so a caller must compare pointers
    // before deleting the result.
    if (!packed && !yuv && !yryby && !fb->nextPlane() && !curve && !convertPrimaries) return fb;

    std::unique_ptr<FrameBuffer> work = rgbFloatWork(fb, yuv, yryby);
    linearizeAndConvert(*work, linearize, convertPrimaries ? &matrix : nullptr);

    work->setYUV(false);
    work->setYRYBY(false);
    // Explicit primaries must go, because primariesOf prefers them to the colour space name set
    // below.
    work->removePrimaries();
    work->deleteAttribute(ColorSpace::Conversion());
    work->deleteAttribute(ColorSpace::Range());
    work->setPrimaryColorSpace(ColorSpace::Rec709());
    work->setTransferFunction(ColorSpace::Linear());

    // Half input gives half output; the float work buffer is then freed on return. Other types
    // that reach this point come back as float.
    if (fb->dataType() == FrameBuffer::HALF)
    {
        FrameBuffer* result = copyConvert(work.get(), FrameBuffer::HALF);
        if (result != work.get()) return result;
    }
    return work.release();
}

const FrameBuffer* convertToRGB(const FrameBuffer* fb)
{
    detail::requireBuffer(fb, "convertToRGB");
    // Decoded movie pictures say what they are by their channel names.
    const bool yuv = isYUVData(fb) || (fb->hasChannel("Y") && fb->hasChannel("U") && fb->hasChannel("V"));
    const bool yryby = fb->isYRYBY();
    // Planar or curved RGB is returned as it is, since only the colour model and packing matter
    // here. As in convertToLinearRGB709, the result may be the argument itself; otherwise the
    // caller owns a new float buffer.
    if (!yuv && !yryby && !detail::isPacked(fb->dataType())) return fb;
    std::unique_ptr<FrameBuffer> work = rgbFloatWork(fb, yuv, yryby);
    work->setYUV(false);
    work->setYRYBY(false);
    work->deleteAttribute(ColorSpace::Conversion());
    work->deleteAttribute(ColorSpace::Range());
    return work.release();
}

} // namespace ZolFB
