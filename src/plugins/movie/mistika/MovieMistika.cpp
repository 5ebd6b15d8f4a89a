/*
 * Settles which pixel layout and which frame a request gets, and copies a reader by opening its
 * file again. The frame clamp is shared with the reading of images, so an identifier and the image
 * for the same request name the same frame.
 */
#include "Mistika/MovieMistika.h"

#include <algorithm>
#include <memory>

namespace ZolMovie {

ZolFB::StorageFormat MovieMistika::pixelFormat = ZolFB::RGB8_PLANAR;

ZolFB::StorageFormat MovieMistika::pixelFormatFromName(const std::string& name)
{
    const int value = ZolFB::storageFormatValue(name, false);
    // A2_BGR10 re-packs the words for another kind of output; it is no choice here.
    if (value < 0 || value == ZolFB::A2_BGR10) return ZolFB::RGB8_PLANAR;
    return ZolFB::StorageFormat(value);
}

MovieMistika::MovieMistika() { m_threadSafe = true; }

void MovieMistika::postPreloadOpen(const MovieInfo&, const ReadRequest&) {}

int MovieMistika::clampedFrame(int frame) const
{
    // The upper bound is raised to the start because std::clamp is undefined when its bounds are
    // reversed.
    return std::clamp(frame, m_info.start, std::max(m_info.start, m_info.end));
}

void MovieMistika::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    ids.assign(1, std::to_string(clampedFrame(request.frame)) + ":" + m_filename);
}

Movie* MovieMistika::clone() const
{
    auto copy = std::make_unique<MovieMistika>();
    // The smart pointer frees the copy if opening throws.
    if (!m_filename.empty()) copy->open(m_filename);
    return copy.release();
}

} // namespace ZolMovie
