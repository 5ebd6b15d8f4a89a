/*
 * Spreads decoded component lines over an interleaved image. The constructor works out the sample
 * limit and, per component, which source column feeds each image column. After that store() takes
 * each component's lines in order, from the top down, and fills every image row that has become
 * due. Each component carries its own line and row counters, so components may arrive interleaved
 * in any way, and rowsDone() reports the row count of the slowest.
 */
#include "LineStore.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ZolFB {
namespace HTJ2K {

LineStore::LineStore(ojph::codestream& codestream, const SampleImage& image, int shift, ojph::ui32 bitDepth)
    : m_image(image), m_shift(shift)
{
    const ojph::si64 typeMax = image.sampleBytes == 1 ? 0xFF : 0xFFFF;
    const ojph::si64 depthMax = bitDepth < 32 ? (ojph::si64(1) << bitDepth) - 1 : typeMax;
    // The second bound keeps a shifted value within the sample type: 10 bits shifted by 6 in
    // 16-bit samples gives min(1023, 65535 >> 6) = 1023.
    m_maxValue = ojph::si32(std::min(depthMax, typeMax >> m_shift));
    const ojph::param_siz siz = codestream.access_siz();
    for (ojph::ui32 c = 0; c < siz.get_num_components(); ++c)
    {
        Component component{ComponentPlacement(siz, c), {}, 0, 0};
        if (!component.placement.sameColumns() && component.placement.width() > 0)
        {
            // Looked up once here rather than for every sample of every row.
            component.columns.resize(size_t(image.width));
            for (int x = 0; x < image.width; ++x) component.columns[size_t(x)] = component.placement.column(x);
        }
        if (component.placement.width() == 0 || component.placement.height() == 0)
        {
            // No line will ever fill this channel, so it is zeroed now and marked complete;
            // otherwise rowsDone() would stay at 0.
            clearChannel(c);
            component.nextRow = image.height;
        }
        m_components.push_back(std::move(component));
    }
}

void LineStore::clearChannel(ojph::ui32 channel) const
{
    for (int y = 0; y < m_image.height; ++y)
        for (int x = 0; x < m_image.width; ++x)
        {
            if (m_image.sampleBytes == 1)
                m_image.row<ojph::ui8>(y)[size_t(x) * size_t(m_image.channels) + channel] = 0;
            else
                m_image.row<ojph::ui16>(y)[size_t(x) * size_t(m_image.channels) + channel] = 0;
        }
}

ojph::ui64 LineStore::lineCount() const
{
    ojph::ui64 count = 0;
    // Components of zero width count too, as store() accepts their lines and drops them.
    for (const Component& c : m_components) count += ojph::ui64(c.placement.height());
    return count;
}

int LineStore::rowsDone() const
{
    int done = m_image.height;
    for (const Component& c : m_components) done = std::min(done, c.nextRow);
    return done;
}

void LineStore::store(ojph::ui32 componentIndex, const ojph::line_buf& line)
{
    if (componentIndex >= m_components.size())
        throw std::runtime_error("decoder returned a line of unknown component " + std::to_string(componentIndex));
    Component& component = m_components[componentIndex];
    // Advances even for a line that is then dropped, since the line's number is known only by
    // counting calls.
    const int lineIndex = component.nextLine++;
    if (component.placement.width() == 0) return;
    if (line.size < size_t(component.placement.width()))
        throw std::runtime_error("decoder returned a short line of component " + std::to_string(componentIndex));
    const int* columns = component.columns.empty() ? nullptr : component.columns.data();
    while (component.nextRow < m_image.height && component.placement.row(component.nextRow) <= lineIndex)
    {
        if (m_image.sampleBytes == 1)
            storeRow(m_image.row<ojph::ui8>(component.nextRow), line.i32, columns, componentIndex);
        else
            storeRow(m_image.row<ojph::ui16>(component.nextRow), line.i32, columns, componentIndex);
        ++component.nextRow;
    }
}

template <typename Sample>
void LineStore::storeRow(Sample* row, const ojph::si32* samples, const int* columns, ojph::ui32 component) const
{
    const int width = m_image.width;
    const size_t stride = size_t(m_image.channels);
    Sample* target = row + component;
    for (int x = 0; x < width; ++x, target += stride)
    {
        // Clamping comes before the shift: with a limit of 1023 and a shift of 6, -5 becomes 0 and
        // 1100 becomes 1023 << 6 = 65472.
        const ojph::si32 value = samples[columns ? columns[x] : x];
        *target = Sample(std::clamp(value, ojph::si32(0), m_maxValue) << m_shift);
    }
}

} // namespace HTJ2K
} // namespace ZolFB
