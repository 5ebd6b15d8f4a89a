#include "LineStore.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <algorithm>

namespace ZolFB {
namespace HTJ2K {

LineStore::LineStore(ojph::codestream& codestream, FrameBuffer& buffer, const SampleDepth& depth,
                     ojph::ui32 bitDepth)
    : m_buffer(buffer), m_shift(depth.shift)
{
    const ojph::si64 typeMax = depth.type == FrameBuffer::UCHAR ? 0xFF : 0xFFFF;
    const ojph::si64 depthMax = bitDepth < 32 ? (ojph::si64(1) << bitDepth) - 1 : typeMax;
    m_maxValue = ojph::si32(std::min(depthMax, typeMax >> m_shift));
    const ojph::param_siz siz = codestream.access_siz();
    for (ojph::ui32 c = 0; c < siz.get_num_components(); ++c)
    {
        Component component{ComponentPlacement(siz, c), {}, 0, 0};
        if (!component.placement.sameColumns() && component.placement.width() > 0)
        {
            component.columns.resize(size_t(buffer.width()));
            for (int x = 0; x < buffer.width(); ++x) component.columns[size_t(x)] = component.placement.column(x);
        }
        m_components.push_back(std::move(component));
    }
}

ojph::ui64 LineStore::lineCount() const
{
    ojph::ui64 count = 0;
    for (const Component& c : m_components) count += ojph::ui64(c.placement.height());
    return count;
}

void LineStore::store(ojph::ui32 componentIndex, const ojph::line_buf& line)
{
    if (componentIndex >= m_components.size())
    {
        ZolExc::throwWith<Exception>("HTJ2K: decoder returned a line of unknown component ", componentIndex);
    }
    Component& component = m_components[componentIndex];
    const int lineIndex = component.nextLine++;
    if (component.placement.width() == 0) return;
    if (line.size < size_t(component.placement.width()))
    {
        ZolExc::throwWith<Exception>("HTJ2K: decoder returned a short line of component ", componentIndex);
    }
    const int* columns = component.columns.empty() ? nullptr : component.columns.data();
    while (component.nextRow < m_buffer.height() && component.placement.row(component.nextRow) <= lineIndex)
    {
        if (m_buffer.dataType() == FrameBuffer::UCHAR)
            storeRow(m_buffer.scanline<ojph::ui8>(component.nextRow), line.i32, columns, componentIndex);
        else
            storeRow(m_buffer.scanline<ojph::ui16>(component.nextRow), line.i32, columns, componentIndex);
        ++component.nextRow;
    }
}

template <typename Sample>
void LineStore::storeRow(Sample* row, const ojph::si32* samples, const int* columns, ojph::ui32 component) const
{
    const int width = m_buffer.width();
    const size_t stride = size_t(m_buffer.numChannels());
    Sample* target = row + component;
    for (int x = 0; x < width; ++x, target += stride)
    {
        const ojph::si32 value = samples[columns ? columns[x] : x];
        *target = Sample(std::clamp(value, ojph::si32(0), m_maxValue) << m_shift);
    }
}

} // namespace HTJ2K
} // namespace ZolFB
