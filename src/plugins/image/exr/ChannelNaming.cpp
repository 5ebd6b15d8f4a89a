// Splitting, canonical names, lookup and ordering of EXR channel names, and the
// small colour and attribute tests the readers and writers share.
#include <Exr/IOexr.h>

#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace ZolFB {

namespace {

// These lists end in nullptr because inList() has no other way to find the end. Matching is
// case-sensitive, so "ALPHA" is not in this one.
const char* const alphaNames[] = {"a", "A", "alpha", "Alpha", nullptr};
const char* const redNames[] = {"r", "R", "red", "Red", nullptr};
const char* const greenNames[] = {"g", "G", "green", "Green", nullptr};
const char* const blueNames[] = {"b", "B", "blue", "Blue", nullptr};

bool inList(const std::string& name, const char* const* list)
{
    for (; *list; ++list)
        if (name == *list) return true;
    return false;
}

bool nameMatches(const std::string& name, const char* const* list, bool wholeName)
{
    // With wholeName set, "diffuse.R" is compared as it stands and fails against the red names;
    // without it, only "R" is compared and it matches.
    if (wholeName || name.find('.') == std::string::npos) return inList(name, list);
    return inList(IOexr::baseChannelName(name), list);
}

bool isAlphaLike(const std::string& name)
{
    return name == "a" || name == "A" || name == "alpha" || name == "Alpha";
}

// Text before the last '.' of `prefix`, when it has one.
bool layerOfPrefixIs(const std::string& prefix, const char* layer)
{
    const size_t dot = prefix.rfind('.');
    // The prefix "rgba.left" gives dot = 4 and matches "rgba". A prefix with no dot, such as plain
    // "rgba", does not match, so layerGroup() puts it with the rest.
    return dot != std::string::npos && prefix.compare(0, dot, layer) == 0 && dot == std::strlen(layer);
}

// Channels of an "rgba" layer come first, then those of an "rgb" layer, then the rest.
int layerGroup(const std::string& prefix)
{
    if (layerOfPrefixIs(prefix, "rgba")) return 0;
    if (layerOfPrefixIs(prefix, "rgb")) return 1;
    return 2;
}

// Known components by rank (R, G, B, X, Y, U, V, RY, BY, A), then others by name.
std::pair<int, std::string> componentKey(std::string base)
{
    // Renaming first lets "red" and "R" share one rank. The rank, 1 to 10, is stored as a single
    // character so that known and unknown components can both be compared as strings; the leading
    // 0 or 1 keeps the known ones in front. "Z" has no rank and sorts by name.
    IOexr::canonicalName(base);
    const int rank = IOexr::channelOrder(base);
    if (rank != 0) return {0, std::string(1, char(rank))};
    return {1, base};
}

} // namespace

int IOexr::channelListSize(const Imf::ChannelList& list)
{
    return channelListIteratorDifference(list.begin(), list.end());
}

// Counts by stepping from one iterator to the other, so `last` must be reachable from `first` in
// the same list.
int IOexr::channelListIteratorDifference(Imf::ChannelList::ConstIterator first, Imf::ChannelList::ConstIterator last)
{
    int count = 0;
    for (; first != last; ++first) ++count;
    return count;
}

void IOexr::setChannelInfo(Imf::ChannelList::ConstIterator iterator, FBInfo::ChannelInfo& channelInfo)
{
    setChannelInfo(iterator.name(), iterator.channel().type, channelInfo);
}

void IOexr::setChannelInfo(const std::string& name, Imf::PixelType pixelType, FBInfo::ChannelInfo& channelInfo)
{
    channelInfo.name = name;
    switch (pixelType)
    {
    case Imf::UINT: channelInfo.type = FrameBuffer::UINT; break;
    case Imf::HALF: channelInfo.type = FrameBuffer::HALF; break;
    case Imf::FLOAT: channelInfo.type = FrameBuffer::FLOAT; break;
    // An unrecognised pixel type leaves channelInfo.type as the caller set it, although the name
    // has already been replaced.
    default: break;
    }
}

std::string IOexr::baseChannelName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // The last dot decides, so "left.diffuse.R" gives "R", and a name ending in a dot gives an
    // empty string.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void IOexr::channelSplit(const std::string& name, std::string& base, std::string& prefix)
{
    // Both outputs are emptied before `name` is read, so neither may be the same string as `name`.
    // An empty prefix results from "R" and from ".R" alike, which is why callers that need to tell
    // them apart also look for a dot in the name.
    base.clear();
    prefix.clear();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
    {
        base = name;
        return;
    }
    base = name.substr(dot + 1);
    prefix = name.substr(0, dot);
}

void IOexr::canonicalName(std::string& name)
{
    // Whole strings are compared, so a layered name such as "diffuse.r" passes through unchanged;
    // callers strip the layer first. Names not listed, including those already canonical, are also
    // left alone.
    static const std::pair<const char*, const char*> renames[] = {
        {"r", "R"}, {"red", "R"},   {"Red", "R"},   {"g", "G"},  {"green", "G"}, {"Green", "G"},
        {"b", "B"}, {"blue", "B"},  {"Blue", "B"},  {"a", "A"},  {"alpha", "A"}, {"Alpha", "A"},
        {"ry", "RY"}, {"by", "BY"}, {"y", "Y"},     {"u", "U"},  {"v", "V"},     {"x", "X"},
        {"z", "Z"}};
    for (const auto& r : renames)
        if (name == r.first)
        {
            name = r.second;
            return;
        }
}

// Returns 1 to 10 for a ranked component and 0 for any other. Names must already be canonical: "r"
// gives 0. The loop bound has to follow the length of the table.
int IOexr::channelOrder(const std::string& name)
{
    static const char* const ranked[] = {"R", "G", "B", "X", "Y", "U", "V", "RY", "BY", "A"};
    for (int i = 0; i < 10; ++i)
        if (name == ranked[i]) return i + 1;
    return 0;
}

std::string IOexr::fullChannelName(const MultiPartChannel& record)
{
    // Part "beauty" with channel "R" gives "beauty.R"; an unnamed part adds no leading dot.
    return record.partName.empty() ? record.name : record.partName + "." + record.name;
}

bool IOexr::LayerOrNamedViewChannel(const std::string& name)
{
    // A dot is the sole evidence used, so a layer and a view prefix cannot be told apart by this
    // test.
    return name.find('.') != std::string::npos;
}

bool IOexr::LayerOrNamedViewChannelMP(const MultiPartChannel& record)
{
    return LayerOrNamedViewChannel(record.name);
}

bool IOexr::channelIsRGB(const std::string& name)
{
    const std::string base = baseChannelName(name);
    return inList(base, redNames) || inList(base, greenNames) || inList(base, blueNames);
}

int IOexr::indexOfChannelName(const StringVector& channels, const char* const* list, bool wholeName)
{
    // Channel order decides, not the order of the accepted names: for channels "alpha", "A" the
    // result is 0. No match gives -1.
    for (size_t i = 0; i < channels.size(); ++i)
        if (nameMatches(channels[i], list, wholeName)) return int(i);
    return -1;
}

int IOexr::indexOfChannelName(const MultiPartChannels& channels, const char* const* list, bool wholeName)
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (nameMatches(channels[i].name, list, wholeName)) return int(i);
    return -1;
}

// These lookups pass false for wholeName, so a layered channel such as "diffuse.A" can be returned
// if it comes before a top-level one.
int IOexr::alphaIndex(const StringVector& channels) { return indexOfChannelName(channels, alphaNames, false); }
int IOexr::redIndex(const StringVector& channels) { return indexOfChannelName(channels, redNames, false); }
int IOexr::greenIndex(const StringVector& channels) { return indexOfChannelName(channels, greenNames, false); }
int IOexr::blueIndex(const StringVector& channels) { return indexOfChannelName(channels, blueNames, false); }
int IOexr::alphaIndex(const MultiPartChannels& channels) { return indexOfChannelName(channels, alphaNames, false); }
int IOexr::redIndex(const MultiPartChannels& channels) { return indexOfChannelName(channels, redNames, false); }
int IOexr::greenIndex(const MultiPartChannels& channels) { return indexOfChannelName(channels, greenNames, false); }
int IOexr::blueIndex(const MultiPartChannels& channels) { return indexOfChannelName(channels, blueNames, false); }

Imf::ChannelList::ConstIterator IOexr::findChannelWithBasename(const std::string& name,
                                                               const Imf::ChannelList& channelList)
{
    // An exact match anywhere in the list must beat a base-name match, hence two passes. With
    // "diffuse.red" and "R" present, asking for "R" finds the plain channel; without it, the
    // second pass finds "diffuse.red". That pass compares against canonical names, so asking for
    // "r" can succeed only in the first. The iterator points into channelList, which must outlive
    // it.
    for (auto i = channelList.begin(); i != channelList.end(); ++i)
        if (name == i.name()) return i;
    for (auto i = channelList.begin(); i != channelList.end(); ++i)
    {
        std::string base = baseChannelName(i.name());
        canonicalName(base);
        if (base == name) return i;
    }
    return channelList.end();
}

IOexr::MultiPartChannels::const_iterator IOexr::findChannelWithBasenameMP(const std::string& name,
                                                                         const MultiPartChannels& records)
{
    // Same two-pass preference as findChannelWithBasename(), applied to record names; a failed
    // search returns records.end().
    auto whole = std::find_if(records.begin(), records.end(), [&](const MultiPartChannel& r) { return r.name == name; });
    if (whole != records.end()) return whole;
    return std::find_if(records.begin(), records.end(), [&](const MultiPartChannel& r) {
        std::string base = baseChannelName(r.name);
        canonicalName(base);
        return base == name;
    });
}

std::string IOexr::findAnAlpha(const Imf::MultiPartInputFile& file, int part, const std::string& /*layer*/,
                               const std::string& view)
{
    const Imf::ChannelList channels = file.header(part).channels();
    std::string topLevel, prefixed;
    for (auto i = channels.begin(); i != channels.end(); ++i)
    {
        const std::string name = i.name();
        if (isAlphaLike(name)) topLevel = name;
        std::string base, prefix;
        channelSplit(name, base, prefix);
        // An alpha under the view's prefix is kept apart from a top-level one so that it wins
        // whatever the channel order. Only its base is kept: for view "left", "left.A" is returned
        // as "A". The dot test stops a top-level name from counting as prefixed when the view is
        // empty. Within each kind the last match stays, and with no alpha the result is empty.
        if (name.find('.') != std::string::npos && prefix == view && isAlphaLike(base)) prefixed = base;
    }
    return prefixed.empty() ? topLevel : prefixed;
}

void IOexr::findAnAlphaInView(const Imf::MultiPartInputFile& file, const std::string& view,
                              const std::string& partName, MultiPartChannel& record)
{
    for (int p = 0; p < file.parts(); ++p)
    {
        const Imf::Header& header = file.header(p);
        // An empty view accepts every part; otherwise a part must declare exactly this view to be
        // searched.
        if (!view.empty() && !(header.hasView() && header.view() == view)) continue;
        const std::string thisPartName = header.hasName() ? header.name() : std::string();
        bool satisfied = false;
        for (auto i = header.channels().begin(); i != header.channels().end(); ++i)
        {
            const std::string name = i.name();
            std::string base, prefix;
            channelSplit(name, base, prefix);
            std::string taken;
            if (isAlphaLike(name)) taken = name;
            else if (name.find('.') != std::string::npos && prefix == view && isAlphaLike(base)) taken = base;
            if (taken.empty()) continue;
            // Each hit overwrites the previous one, so the record holds the last alpha seen. The
            // search ends after the first part that is named partName and holds an alpha; if there
            // is none, the last matching part supplies the result. An unnamed part counts as
            // having an empty name.
            record.name = taken;
            record.channel = i.channel();
            record.partNumber = p;
            record.partName = thisPartName;
            if (thisPartName == partName) satisfied = true;
        }
        if (satisfied) break;
    }
    // fullName is built last because it depends on the final name and part name. If nothing was
    // found and the record came in without a name, it is left untouched.
    if (!record.name.empty()) record.fullName = fullChannelName(record);
}

// A strict weak ordering: names compare by (layer group, number of dots,
// prefix, component), so two channels of one "rgba" layer in different views
// are ordered by their prefixes instead of each coming first.
bool IOexr::ChannelComp(const std::string& a, const std::string& b)
{
    std::string baseA, prefixA, baseB, prefixB;
    channelSplit(a, baseA, prefixA);
    channelSplit(b, baseB, prefixB);
    const auto dots = [](const std::string& s) { return std::count(s.begin(), s.end(), '.'); };
    const auto byteLess = [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
            // Plain char may be signed; the casts make bytes above 127 sort after ASCII on every
            // platform.
            return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
        });
    };
    // The component matters only within one prefix, which keeps each layer's channels together.
    // "rgba.left.A" precedes "rgba.right.R": both are in group 0 with two dots, so "rgba.left"
    // against "rgba.right" decides. "R" precedes "diffuse.R" because it has fewer dots.
    if (prefixA != prefixB)
    {
        const int groupA = layerGroup(prefixA), groupB = layerGroup(prefixB);
        if (groupA != groupB) return groupA < groupB;
        const auto dotsA = dots(a), dotsB = dots(b);
        if (dotsA != dotsB) return dotsA < dotsB;
        return byteLess(prefixA, prefixB);
    }
    // Under one prefix B (rank 3) comes before A (rank 10), and unranked names follow. Two
    // spellings of one component, such as "r" and "R", are equivalent here: neither sorts before
    // the other.
    const auto keyA = componentKey(baseA), keyB = componentKey(baseB);
    if (keyA.first != keyB.first) return keyA.first < keyB.first;
    return byteLess(keyA.second, keyB.second);
}

bool IOexr::ChannelCompMP(const MultiPartChannel& a, const MultiPartChannel& b)
{
    // Needs fullName to be filled in beforehand. The part name then acts as the outermost layer,
    // so "left.R" in a part named "rgba" sorts as "rgba.left.R", in the first group.
    return ChannelComp(a.fullName, b.fullName);
}

const Imf::Chromaticities& IOexr::acesChromaticities()
{
    // The pairs are the x and y of red, green, blue and white, in that order. Being a function
    // static, the object is built on first use and the returned reference stays valid afterwards.
    static const Imf::Chromaticities aces(Imath::V2f(0.7347f, 0.2653f), Imath::V2f(0.0f, 1.0f),
                                          Imath::V2f(0.0001f, -0.077f), Imath::V2f(0.32168f, 0.33767f));
    return aces;
}

bool IOexr::isAces(const Imf::Chromaticities& c)
{
    const Imf::Chromaticities& a = acesChromaticities();
    // The comparison is exact, with no tolerance: a white x of 0.3217 instead of 0.32168 is enough
    // to make the result false.
    return c.red.x == a.red.x && c.red.y == a.red.y && c.green.x == a.green.x && c.green.y == a.green.y &&
           c.blue.x == a.blue.x && c.blue.y == a.blue.y && c.white.x == a.white.x && c.white.y == a.white.y;
}

bool IOexr::isAMultiPartSharedAttribute(const std::string& name)
{
    return name == "displayWindow" || name == "pixelAspectRatio" ||
           name == Imf::TypedAttribute<Imf::TimeCode>::staticTypeName() ||
           name == Imf::TypedAttribute<Imf::Chromaticities>::staticTypeName();
}

} // namespace ZolFB
