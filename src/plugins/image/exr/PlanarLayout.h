#ifndef ZOLFB_EXRPLANARLAYOUT_H
#define ZOLFB_EXRPLANARLAYOUT_H

#include <Exr/IOexr.h>

#include <vector>

namespace ZolFB {
namespace Exr {

class ExrPixelReader;

// The planar layout of both EXR readers: three planes for R, G, B (or Y, RY,
// BY), an optional alpha, one channel per plane or two (first with alpha,
// second with third).
class ExrPlanarLayout
{
  public:
    // `lookup` holds the candidate channels (their `name` is what a slice
    // reads); `alphaWanted` says whether a found "A" is used.
    ExrPlanarLayout(const IOexr::MultiPartChannels& lookup, bool lumaChroma, bool noOneChannelPlanes,
                    bool alphaWanted);

    // The channel at entry position i, or null for an absent alpha.
    const IOexr::MultiPartChannel* entry(size_t i) const;
    size_t size() const { return m_entries.size(); }
    const IOexr::StringVector& names() const { return m_names; }
    int channelsPerPlane() const { return m_channelsPerPlane; }

    // One plane per one or two entries; each plane is sampled as finely as
    // the finest channel it holds, so no slice can run past its plane.
    void restructure(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type) const;
    // Plane k reads entries k * channelsPerPlane ...; an absent second
    // component gets no slice and the buffer "AlphaType" "None".
    void addSlices(ExrPixelReader& reader, FrameBuffer& fb, Imf::PixelType type) const;

  private:
    IOexr::MultiPartChannels m_lookup;
    std::vector<int> m_entries; // indices into m_lookup, -1 for an absent alpha
    IOexr::StringVector m_names;
    int m_channelsPerPlane;
};

} // namespace Exr
} // namespace ZolFB

#endif
