/*
 * Maps a position on component 0's grid to a sample of another component through the reference
 * grid, by the same rule for columns and rows.
 */
#include "ComponentPlacement.h"

namespace ZolFB {
namespace HTJ2K {

namespace {

// Rounds up, so 3 / 2 gives 2; b must not be zero.
ojph::ui64 ceilDivide(ojph::ui64 a, ojph::ui64 b) { return (a + b - 1) / b; }

} // namespace

ComponentPlacement::ComponentPlacement(const ojph::param_siz& siz, ojph::ui32 component)
{
    const ojph::point origin = siz.get_image_offset();
    const ojph::point sampling0 = siz.get_downsampling(0);
    const ojph::point sampling = siz.get_downsampling(component);
    m_x = {origin.x, sampling0.x, sampling.x, int(siz.get_recon_width(component))};
    m_y = {origin.y, sampling0.y, sampling.y, int(siz.get_recon_height(component))};
}

int ComponentPlacement::Axis::index(int i) const
{
    if (same() || count == 0) return i < count ? i : count - 1;
    // Reference-grid position of sample i of component 0, then the sample of
    // this component that covers it.
    const ojph::ui64 position = (ceilDivide(origin, step0) + ojph::ui64(i)) * step0;
    const ojph::ui64 first = ceilDivide(origin, step);
    const ojph::ui64 covering = position / step;
    // Keeps the unsigned subtraction from wrapping. With origin 3, step0 1 and step 2, first is 2:
    // i = 0 covers 1 and takes sample 0, i = 3 covers 3 and takes sample 1.
    if (covering <= first) return 0;
    const ojph::ui64 index = covering - first;
    return index < ojph::ui64(count) ? int(index) : count - 1;
}

} // namespace HTJ2K
} // namespace ZolFB
