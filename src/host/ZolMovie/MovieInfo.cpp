/*
 * Assigns one chapter to another, with attributes going through copyFrom() and self-assignment
 * returning early.
 */
#include <ZolMovie/MovieInfo.h>

namespace ZolMovie {

ChapterInfo& ChapterInfo::operator=(const ChapterInfo& other)
{
    if (this == &other) return *this;
    first = other.first;
    last = other.last;
    title = other.title;
    attributes.copyFrom(&other.attributes);
    return *this;
}

} // namespace ZolMovie
