/*
 * Converts a frame buffer, plane by plane, to another sample type. The public copyConvert checks
 * the request, returns its argument if every plane already has the type, and otherwise builds a
 * new chain of planes in the original order. Samples pass through the shared readSample and
 * writeSample, so no pair of types needs code of its own.
 */
#include "SampleAccess.h"
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <memory>

namespace ZolFB {

using detail::readSample;
using detail::writeSample;

namespace {

// The channel count comes from the new plane, not the source.
FrameBuffer* convertPlane(const FrameBuffer& plane, FrameBuffer::DataType type)
{
    std::unique_ptr<FrameBuffer> result(detail::newPlaneLike(plane, type, plane.width(), plane.height()));
    const int channels = result->numChannels();
    for (int y = 0; y < plane.height(); ++y)
        for (int x = 0; x < plane.width(); ++x)
            for (int c = 0; c < channels; ++c) writeSample(*result, x, y, c, readSample(plane, x, y, c));
    return result.release();
}

bool allPlanesOfType(const FrameBuffer& fb, FrameBuffer::DataType type)
{
    for (const FrameBuffer* p = &fb; p; p = p->nextPlane())
        if (p->dataType() != type) return false;
    return true;
}

} // namespace

FrameBuffer* copyConvert(FrameBuffer* fb, FrameBuffer::DataType type)
{
    return const_cast<FrameBuffer*>(copyConvert(const_cast<const FrameBuffer*>(fb), type));
}

const FrameBuffer* copyConvert(const FrameBuffer* fb, FrameBuffer::DataType type)
{
    detail::requireBuffer(fb, "copyConvert");
    // Relies on the enum order: the types from BIT to DOUBLE are accepted as targets.
    if (type < FrameBuffer::BIT || type > FrameBuffer::DOUBLE)
    {
        ZolExc::throwWith<UnsupportedException>("copyConvert: cannot convert to data type ", int(type), " (",
                                                FrameBuffer::dataTypeName(type), ")");
    }
    // No copy is made here, so callers tell by comparing pointers whether they own the result.
    if (allPlanesOfType(*fb, type)) return fb;
    for (const FrameBuffer* p = fb; p; p = p->nextPlane())
        if (p->dataType() == FrameBuffer::UNSET)
            throw Exception("copyConvert: the frame buffer has no data type yet");

    // The first plane heads the chain and holds it in a unique_ptr, so it is freed if converting a
    // later plane throws.
    std::unique_ptr<FrameBuffer> result(convertPlane(*fb, type));
    for (const FrameBuffer* p = fb->nextPlane(); p; p = p->nextPlane()) result->appendPlane(convertPlane(*p, type));
    return result.release();
}

} // namespace ZolFB
