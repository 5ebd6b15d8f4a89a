/*
 * Writes image and movie descriptions as labelled text lines. The movie form prints the image form
 * first and then adds timing, audio, languages and chapters. Both share the helpers for lists and
 * attributes, and most optional items are left out when they are empty or false, so a missing line
 * carries meaning.
 */
#include "Describe.h"

#include <ZolAudio/Channels.h>

namespace ZolHost {

namespace {

const char* orientationName(ZolFB::FrameBuffer::Orientation orientation)
{
    switch (orientation)
    {
    case ZolFB::FrameBuffer::NATURAL: return "bottom-left";
    case ZolFB::FrameBuffer::TOPLEFT: return "top-left";
    case ZolFB::FrameBuffer::TOPRIGHT: return "top-right";
    case ZolFB::FrameBuffer::BOTTOMRIGHT: return "bottom-right";
    }
    // Reached when the value equals none of the enumerators above, which an enum variable can hold
    // after a cast.
    return "unknown";
}

// Prints the label and all items on one line, or nothing for an empty list. `name` turns an item
// into something printable, so lists of structures and of enum values can share this code.
template <typename List, typename Name>
void printList(std::ostream& out, const char* label, const List& list, Name name)
{
    if (list.empty()) return;
    out << label << ":";
    for (const auto& item : list) out << " " << name(item);
    out << "\n";
}

// The `name` argument for lists that already hold strings.
std::string same(const std::string& s) { return s; }

// The indent sets nested attributes apart from the lines of the description itself.
void describeAttributes(std::ostream& out, const ZolFB::FrameBuffer& attributes, const char* indent)
{
    for (const ZolFB::FBAttribute* a : attributes.attributes())
        out << indent << a->name() << " = " << a->valueAsString() << "\n";
}

} // namespace

void describeImage(std::ostream& out, const ZolFB::FBInfo& info)
{
    out << "size: " << info.width << " x " << info.height << "\n";
    out << "display window: " << info.uncropWidth << " x " << info.uncropHeight << " at " << info.uncropX << ", "
        << info.uncropY << "\n";
    out << "pixel aspect: " << info.pixelAspect << "\n";
    out << "channels: " << info.numChannels << "\n";
    out << "data type: " << ZolFB::FrameBuffer::dataTypeName(info.dataType) << "\n";
    out << "orientation: " << orientationName(info.orientation) << "\n";
    printList(out, "channel names", info.channelInfos, [](const auto& c) { return c.name; });
    printList(out, "layers", info.layers, same);
    printList(out, "views", info.viewNames, same);
    if (!info.defaultView.empty()) out << "default view: " << info.defaultView << "\n";
    // This heading appears even when no attributes follow, unlike the lists above.
    out << "attributes:\n";
    // The attributes are read from the description's proxy frame buffer.
    describeAttributes(out, info.proxy, "  ");
}

void describeMovie(std::ostream& out, const ZolMovie::MovieInfo& info)
{
    describeImage(out, info);
    out << "frames: " << info.start << " - " << info.end << " by " << info.inc << "\n";
    out << "frame rate: " << info.fps << "\n";
    out << "video: " << (info.video ? "yes" : "no") << "\n";
    out << "audio: " << (info.audio ? "yes" : "no") << "\n";
    // Rate and channels are printed only for a movie that has audio, after the yes or no line.
    if (info.audio)
    {
        out << "audio rate: " << info.audioSampleRate << "\n";
        printList(out, "audio channels", info.audioChannels,
                  [](ZolAudio::Channels c) { return ZolAudio::channelString(c); });
    }
    printList(out, "languages", info.languages, same);
    for (const ZolMovie::ChapterInfo& chapter : info.chapters)
    {
        // The chapter's own attributes follow its line, indented, so they can be told from the
        // next chapter.
        out << "chapter: " << chapter.first << " - " << chapter.last << " " << chapter.title << "\n";
        describeAttributes(out, chapter.attributes, "  ");
    }
    if (info.slowRandomAccess) out << "slow random access: yes\n";
}

} // namespace ZolHost
