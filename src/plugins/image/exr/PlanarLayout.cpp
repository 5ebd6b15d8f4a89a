/*
 * Assigns candidate channels to planes and connects each one to its component in the frame buffer.
 * The constructor fixes two parallel lists, lookup indices and plane names, whose order is the
 * plane order. The shaping step and the slice step both walk these lists in groups of
 * m_channelsPerPlane, so the grouping has to stay the same in both. The buffer must be
 * restructured before slices are added, because the slice step follows the planes it finds.
 */
#include "PlanarLayout.h"
#include "PixelReader.h"

#include <algorithm>

namespace ZolFB {
namespace Exr {

ExrPlanarLayout::ExrPlanarLayout(const IOexr::MultiPartChannels& lookup, bool lumaChroma, bool noOneChannelPlanes,
                                 bool alphaWanted)
    : m_lookup(lookup), m_channelsPerPlane(noOneChannelPlanes ? 2 : 1)
{
    const IOexr::StringVector planeNames =
        lumaChroma ? IOexr::StringVector{"Y", "RY", "BY"} : IOexr::StringVector{"R", "G", "B"};
    const int n = int(m_lookup.size());
    const auto find = [&](const std::string& name) {
        auto found = IOexr::findChannelWithBasenameMP(name, m_lookup);
        return found == m_lookup.end() ? -1 : int(found - m_lookup.begin());
    };
    // A missing name takes a channel by position.
    const int fallback[3] = {0, n > 1 ? 1 : 0, n >= 3 ? 2 : (n == 2 ? 1 : 0)};
    // Remembers that a position stood in for a name, since one channel may then fill several
    // entries. With two unmatched channels the indices are 0, 1, 1.
    bool substituted = false;
    for (int k = 0; k < 3; ++k)
    {
        int index = find(planeNames[k]);
        if (index < 0)
        {
            index = fallback[k];
            substituted = true;
        }
        m_entries.push_back(index);
        m_names.push_back(planeNames[k]);
    }
    const int alpha = find("A");
    const bool useAlpha = alphaWanted && alpha >= 0;
    if (useAlpha || noOneChannelPlanes)
    {
        // The -1 placeholder keeps the list at four entries, so that the pairing by two below
        // works without an alpha.
        m_entries.push_back(useAlpha ? alpha : -1);
        m_names.push_back("A");
    }
    if (noOneChannelPlanes)
    {
        // Turns R, G, B, A into R, A, G, B, which gives the pairs (R, A) and (G, B). Both lists
        // turn alike to stay parallel.
        std::rotate(m_entries.begin() + 1, m_entries.begin() + 3, m_entries.end());
        std::rotate(m_names.begin() + 1, m_names.begin() + 3, m_names.end());
    }
    if (!substituted) return;
    // Keeps the first entry of each repeated channel: 0, 1, 1 named R, G, B becomes 0, 1 named R,
    // G. After an erase k stays put, because the next entry has moved into its place.
    for (size_t i = 0; i < m_entries.size(); ++i)
        for (size_t k = i + 1; k < m_entries.size();)
        {
            if (m_entries[k] != m_entries[i])
            {
                ++k;
                continue;
            }
            m_entries.erase(m_entries.begin() + ptrdiff_t(k));
            m_names.erase(m_names.begin() + ptrdiff_t(k));
        }
}

const IOexr::MultiPartChannel* ExrPlanarLayout::entry(size_t i) const
{
    return i < m_entries.size() && m_entries[i] >= 0 ? &m_lookup[size_t(m_entries[i])] : nullptr;
}

void ExrPlanarLayout::restructure(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type) const
{
    FrameBuffer::Samplings xSampling, ySampling;
    for (size_t first = 0; first < m_entries.size(); first += size_t(m_channelsPerPlane))
    {
        // Zero means that no channel of this plane has been seen yet. Samplings 2 and 1 in one
        // plane give 1.
        int xs = 0, ys = 0;
        for (size_t i = first; i < std::min(m_entries.size(), first + size_t(m_channelsPerPlane)); ++i)
            if (const IOexr::MultiPartChannel* e = entry(i))
            {
                xs = xs ? std::min(xs, e->channel.xSampling) : e->channel.xSampling;
                ys = ys ? std::min(ys, e->channel.ySampling) : e->channel.ySampling;
            }
        xSampling.push_back(std::max(1, xs));
        ySampling.push_back(std::max(1, ys));
    }
    fb.restructurePlanar(width, height, xSampling, ySampling, m_names, type, FrameBuffer::NATURAL, m_channelsPerPlane);
}

void ExrPlanarLayout::addSlices(ExrPixelReader& reader, FrameBuffer& fb, Imf::PixelType type) const
{
    FrameBuffer* plane = &fb;
    for (size_t first = 0; first < m_entries.size() && plane; first += size_t(m_channelsPerPlane))
    {
        for (int j = 0; j < m_channelsPerPlane; ++j)
        {
            const IOexr::MultiPartChannel* e = entry(first + size_t(j));
            if (e)
                reader.addSlice(e->partNumber, e->name, type, *plane, j, e->channel.xSampling, e->channel.ySampling);
            else if (j > 0)
                fb.newAttribute<std::string>("AlphaType", "None");
        }
        plane = plane->nextPlane();
    }
}

} // namespace Exr
} // namespace ZolFB
