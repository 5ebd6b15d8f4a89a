/*
 * Turns a caller's frame buffer into one an EXR writer can take, in a fixed sequence: sample type,
 * plane merging, colour conversion, orientation, then a size check on the result. The converting
 * steps read m_current and hand their result to replace(), so later steps work on what earlier
 * ones made. When no step makes a new buffer, m_current still points at the caller's, which must
 * then outlive this object.
 */
#include "WritePreparation.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <iostream>

namespace ZolFB {
namespace Exr {

ExrPreparedBuffer::ExrPreparedBuffer(const FrameBuffer& input, const FrameBufferIO::WriteRequest& request, bool aces)
    : m_input(&input), m_current(&input)
{
    switch (input.dataType())
    {
    case FrameBuffer::UCHAR:
        replace(copyConvert(m_current, FrameBuffer::HALF));
        break;
    case FrameBuffer::USHORT:
        // Half has 11 significant bits, too few to keep all 16-bit values apart, so these samples
        // become float unless the output is ACES. m_pixelType has to follow the same choice.
        replace(copyConvert(m_current, aces ? FrameBuffer::HALF : FrameBuffer::FLOAT));
        m_pixelType = aces ? Imf::HALF : Imf::FLOAT;
        break;
    case FrameBuffer::HALF:
        break;
    case FrameBuffer::FLOAT:
        if (aces) replace(copyConvert(m_current, FrameBuffer::HALF));
        else m_pixelType = Imf::FLOAT;
        break;
    case FrameBuffer::PACKED_R10_G10_B10_X2:
    case FrameBuffer::PACKED_X2_B10_G10_R10:
    case FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8:
    case FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8:
        replace(convertToLinearRGB709(m_current));
        replace(copyConvert(m_current, FrameBuffer::HALF));
        break;
    default:
    {
        ZolExc::throwWith<ZolFB::Exception>("EXR: cannot write frame buffers of data type ",
                                            FrameBuffer::dataTypeName(input.dataType()));
    }
    }

    // Planes stay separate only with keepPlanar set and allowConversion clear; a request that sets
    // both still gets them merged.
    if (m_current->numPlanes() > 1 && !(request.keepPlanar && !request.allowConversion))
        replace(mergePlanes(m_current));

    if (request.allowConversion && !aces &&
        (m_current->hasPrimaries() || m_current->isYUV() || m_current->isYRYBY()))
    {
        std::cout << "INFO: IOexr: converting to REC 709 RGB because "
                  << (m_current->hasPrimaries() ? " image has chromaticities " : "")
                  << (m_current->isYRYBY() ? " image is Y RY BY" : "") << std::endl;
        replace(convertToLinearRGB709(m_current));
    }

    const FrameBuffer::Orientation orientation = m_current->orientation();
    if (orientation != FrameBuffer::NATURAL)
    {
        // Turned in a buffer of our own: the caller's is never changed.
        if (m_current == m_input) replace(m_current->copy());
        FrameBuffer* turned = const_cast<FrameBuffer*>(m_current);
        if (orientation == FrameBuffer::TOPLEFT || orientation == FrameBuffer::TOPRIGHT) flip(turned);
        // TOPRIGHT passes both tests and is turned both ways; TOPLEFT is only flipped and
        // BOTTOMRIGHT only flopped.
        if (orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT) flop(turned);
    }
    checkPlaneSampling();
}

// `next` replaces the current buffer; a replaced copy of ours is deleted.
void ExrPreparedBuffer::replace(const FrameBuffer* next)
{
    // Without this test, a step that returned its own input would make m_owned delete the buffer
    // still in use, or take ownership of the caller's.
    if (next == m_current) return;
    m_owned.reset(next);
    m_current = next;
}

// The library reads a sampled channel as (width / sampling) values per row:
// a plane must be exactly that size, or it would be read past its end.
void ExrPreparedBuffer::checkPlaneSampling() const
{
    const FrameBuffer& b = *m_current;
    // A zero size would pass the remainder tests below, since 0 % n is 0.
    if (b.width() <= 0 || b.height() <= 0)
    {
        ZolExc::throwWith<ZolFB::Exception>("EXR: cannot write an empty ", b.width(), " x ", b.height(),
                                            " frame buffer");
    }
    for (const FrameBuffer* p = &b; p; p = p->nextPlane())
    {
        // The sizes are tested first so that no remainder is taken by zero. In a 1920-wide image a
        // 960-wide plane passes with sampling 2, while a 1000-wide one leaves 920 and is refused.
        const bool whole = p->width() > 0 && p->height() > 0 && b.width() % p->width() == 0 &&
                           b.height() % p->height() == 0;
        if (whole) continue;
        ZolExc::throwWith<ZolFB::Exception>("EXR: cannot write the plane ",
                                            (p->channelNames().empty() ? std::string("?") : p->channelName(0)), " of ",
                                            p->width(), " x ", p->height(), " in a ", b.width(), " x ", b.height(),
                                            " image: its size is not the image's divided by a whole sampling");
    }
}

} // namespace Exr
} // namespace ZolFB
