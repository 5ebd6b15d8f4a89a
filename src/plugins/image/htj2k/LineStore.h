#ifndef ZOL_HTJ2K_LINESTORE_H
#define ZOL_HTJ2K_LINESTORE_H

#include "ComponentPlacement.h"

#include <HTJ2K/OpenJPH.h>
#include <HTJ2K/SampleImage.h>

#include <vector>

namespace ZolFB {
namespace HTJ2K {

// Puts the lines OpenJPH hands out into interleaved samples shaped for the
// code stream, each line of a component into every row and column of
// component 0's grid that it feeds, held to the range of `bitDepth` bits (lossy
// decoding overshoots it) and shifted left by `shift`. A component without
// samples (sampled so coarsely that the image holds none) reads as 0.
class LineStore
{
  public:
    LineStore(ojph::codestream& codestream, const SampleImage& image, int shift, ojph::ui32 bitDepth);

    // Lines the components hand out in all.
    ojph::ui64 lineCount() const;
    // Rows of the image that every component has filled.
    int rowsDone() const;
    // The next line of `componentIndex`; throws std::runtime_error for a
    // component the stream does not have or a line shorter than its width.
    void store(ojph::ui32 componentIndex, const ojph::line_buf& line);

  private:
    struct Component
    {
        ComponentPlacement placement;
        std::vector<int> columns; // empty: column x feeds column x
        int nextLine = 0;
        int nextRow = 0;          // next row of the image to fill
    };

    void clearChannel(ojph::ui32 channel) const;
    template <typename Sample>
    void storeRow(Sample* row, const ojph::si32* samples, const int* columns, ojph::ui32 component) const;

    SampleImage m_image;
    int m_shift;
    ojph::si32 m_maxValue;
    std::vector<Component> m_components;
};

} // namespace HTJ2K
} // namespace ZolFB

#endif
