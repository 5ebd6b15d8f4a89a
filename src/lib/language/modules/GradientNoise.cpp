#include "modules/GradientNoise.h"

#include "modules/NoiseTables.h"
#include "types/Arithmetic.h"

#include <cmath>
#include <cstdint>

namespace Qz {

namespace {

using NoiseTables::gradients;
using NoiseTables::permutation;

// The fade curve t^2 (3 - 2t) and its derivative.
float fade(float t)
{
    return t * (t * std::fma(-2.0f, t, 3.0f));
}
float fadeDerivative(float t)
{
    return t * (6.0f - 6.0f * t);
}

// The lattice cell of a coordinate (its floor, saturated to 32 bits and
// taken modulo 2^32, since only its value modulo 256 is used) and the
// fraction within the cell.
struct Lattice
{
    explicit Lattice(float c)
    {
        const float below = std::floor(c);
        cell = uint32_t(Arithmetic::saturate<int32_t>(below));
        fraction = std::isfinite(c) ? c - below : 0.0f;
    }
    uint32_t cell;
    float fraction;
};

// The noise of N dimensions at p, and its gradient into d unless d is null.
// The corners of the cell are numbered by their offsets, bit a for axis a;
// their values are blended along x first, then y, then z, each blend also
// carrying the gradient (product rule: the blended corner gradients plus
// the fade's derivative times the difference across that axis).
template <int N>
float noiseAndGradient(const float* p, float* d)
{
    constexpr int corners = 1 << N;
    uint32_t cell[N];
    float f[N], s[N], ds[N];
    for (int a = 0; a < N; ++a)
    {
        const Lattice lattice(p[a]);
        cell[a] = lattice.cell;
        f[a] = lattice.fraction;
        s[a] = fade(f[a]);
        ds[a] = fadeDerivative(f[a]);
    }
    float value[corners];
    float gradient[corners][N];
    for (int c = 0; c < corners; ++c)
    {
        unsigned hash = 0;
        for (int a = 0; a < N; ++a)
            hash = permutation[(hash + cell[a] + ((c >> a) & 1u)) & 255u];
        const float* g = gradients[hash];
        float q = g[0] * (f[0] - float((c >> 0) & 1));
        for (int a = 1; a < N; ++a)
            q += g[a] * (f[a] - float((c >> a) & 1));
        value[c] = q;
        for (int a = 0; a < N; ++a)
            gradient[c][a] = g[a];
    }
    int count = corners;
    for (int a = 0; a < N; ++a)
    {
        count /= 2;
        for (int c = 0; c < count; ++c)
        {
            const int lo = 2 * c;
            const int hi = lo + 1;
            const float difference = value[hi] - value[lo];
            for (int b = 0; b < N; ++b)
            {
                float blended = gradient[lo][b] + s[a] * (gradient[hi][b] - gradient[lo][b]);
                if (b == a) blended += ds[a] * difference;
                gradient[c][b] = blended;
            }
            value[c] = value[lo] + s[a] * difference;
        }
    }
    if (d)
        for (int a = 0; a < N; ++a)
            d[a] = gradient[0][a];
    return value[0];
}

} // namespace

float noise1(float x) { return noiseAndGradient<1>(&x, nullptr); }
float noise2(const float* p) { return noiseAndGradient<2>(p, nullptr); }
float noise2(const Vector<float, 2>& p) { return noise2(p.elements); }
float noise3(const float* p) { return noiseAndGradient<3>(p, nullptr); }
float noise3(const Vector<float, 3>& p) { return noise3(p.elements); }

float noiseAndGrad1(float x, float& d) { return noiseAndGradient<1>(&x, &d); }
float noiseAndGrad2(const float* p, float* d) { return noiseAndGradient<2>(p, d); }
float noiseAndGrad3(const float* p, float* d) { return noiseAndGradient<3>(p, d); }

float dnoise1(float x)
{
    float d = 0.0f;
    noiseAndGrad1(x, d);
    return d;
}

Vector<float, 2> dnoise2(const Vector<float, 2>& p)
{
    Vector<float, 2> d{};
    noiseAndGrad2(p.elements, d.elements);
    return d;
}

Vector<float, 3> dnoise3(const Vector<float, 3>& p)
{
    Vector<float, 3> d{};
    noiseAndGrad3(p.elements, d.elements);
    return d;
}

} // namespace Qz
