/*
 * Finds the first 'moov' box of a media file, loads its payload into memory and splits it into a
 * tree of boxes that hold offsets, not copies. read walks the top-level headers, parseChildren
 * recurses through the containers, and parseMedia splits the sample entries, whose layout depends
 * on the track's handler. After that, find resolves dotted paths, and readUnsigned and readText
 * take bounds-checked fields out of the bytes. A Box therefore has meaning only together with the
 * tree that produced it, and only until the next read.
 */
#include "BoxTree.h"

#include <fstream>

namespace MP4Boxes {

namespace {

// Nesting deeper than any real file needs is not followed.
constexpr int maxDepth = 12;
// A 'moov' box larger than this is not read into memory.
constexpr uint64_t maxMovieBoxBytes = uint64_t(256) << 20;

// Types whose payload is parsed as child boxes from its first byte. 'stsd' is left out because
// fields precede its entries; parseMedia handles it.
bool isContainer(const std::string& type)
{
    return type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl" || type == "edts" ||
           type == "udta";
}

// Bytes between the start of a sample entry's payload and its child boxes,
// by the media handler of the track.
size_t sampleEntryFields(const std::string& handler)
{
    if (handler == "vide") return 78;
    if (handler == "tmcd") return 26;
    // Zero makes parseMedia leave the entries of other handlers unsplit.
    return 0;
}

uint64_t bigEndian(const unsigned char* p, size_t width)
{
    uint64_t value = 0;
    // The first byte ends up most significant: 00 00 01 02 gives 258.
    for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

const Box* child(const Box& parent, const std::string& type, size_t index)
{
    // The type is tested first, so index drops only on matching boxes: with index 1, the first
    // match lowers it to 0 and the second is returned.
    for (const Box& box : parent.children)
        if (box.type == type && index-- == 0) return &box;
    return nullptr;
}

Box* mutableChild(Box& parent, const std::string& type)
{
    for (Box& box : parent.children)
        if (box.type == type) return &box;
    return nullptr;
}

// A box header read from a stream: the whole box length and the header's.
struct Header
{
    std::string type;
    uint64_t size = 0;
    size_t headerSize = 8;
};

// `available` is the room from the header's start to the end of its parent.
bool parseHeader(const unsigned char* p, uint64_t available, Header& header)
{
    if (available < 8) return false;
    const uint64_t size32 = bigEndian(p, 4);
    header.type.assign(reinterpret_cast<const char*>(p + 4), 4);
    header.headerSize = 8;
    // Size 1 means that the real length follows in 8 more bytes, which makes the header 16 bytes
    // long. Size 0 means that the box runs to the end of its parent.
    if (size32 == 1)
    {
        if (available < 16) return false;
        header.size = bigEndian(p + 8, 8);
        header.headerSize = 16;
    }
    else
        header.size = size32 == 0 ? available : size32;
    // A size below the header's would make the payload length wrap around, and one above the
    // available room would reach outside the parent.
    return header.size >= header.headerSize && header.size <= available;
}

} // namespace

bool BoxTree::read(const std::string& path)
{
    // Dropping the old tree first means that a failed read leaves no boxes of an earlier file to
    // be found.
    m_bytes.clear();
    m_root = Box();
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff fileEnd = file.tellg();
    if (fileEnd <= 0) return false;

    uint64_t position = 0;
    while (position < uint64_t(fileEnd))
    {
        unsigned char raw[16] = {};
        const uint64_t available = uint64_t(fileEnd) - position;
        file.seekg(std::streamoff(position));
        // Near the end of the file fewer than 16 bytes may remain; asking for more would set the
        // stream's fail state and reject a valid short box.
        file.read(reinterpret_cast<char*>(raw), std::streamsize(available < 16 ? available : 16));
        Header header;
        if (!file || !parseHeader(raw, available, header)) return false;
        if (header.type == "moov")
        {
            const uint64_t payload = header.size - header.headerSize;
            // Checked before the resize, so a header's claimed size cannot request more than 256
            // MiB.
            if (payload > maxMovieBoxBytes) return false;
            m_bytes.resize(size_t(payload));
            file.seekg(std::streamoff(position + header.headerSize));
            file.read(reinterpret_cast<char*>(m_bytes.data()), std::streamsize(payload));
            if (!file) return false;
            // Offsets count from the start of m_bytes, which holds only the payload of 'moov', so
            // that box begins at 0.
            Box movie{"moov", 0, m_bytes.size(), {}};
            parseChildren(movie, 0, m_bytes.size(), 1, true);
            m_root.children.push_back(std::move(movie));
            return true;
        }
        // Other boxes are skipped without reading their payload. The size is at least the
        // header's, so the position moves forward on each pass.
        position += header.size;
    }
    return false;
}

// With descend false just one level is split. parseMedia uses this where fields precede the child
// boxes, and works out begin itself.
void BoxTree::parseChildren(Box& parent, size_t begin, size_t end, int depth, bool descend)
{
    // A container nested too deeply is still listed by its parent, but without children.
    if (depth > maxDepth) return;
    size_t position = begin;
    while (position < end)
    {
        Header header;
        if (!parseHeader(m_bytes.data() + position, end - position, header)) return;
        // A 24-byte box at position 100 with an 8-byte header gets payload 108 and size 16.
        Box box{header.type, position + header.headerSize, size_t(header.size) - header.headerSize, {}};
        if (descend && isContainer(box.type)) parseChildren(box, box.payload, box.payload + box.size, depth + 1, true);
        if (descend && box.type == "mdia") parseMedia(box, depth + 1);
        parent.children.push_back(std::move(box));
        position += size_t(header.size);
    }
}

// Splits the sample descriptions of a track's media, now that its handler is known.
void BoxTree::parseMedia(Box& media, int depth)
{
    std::string handler;
    // Without a readable 'hdlr' the handler matches no known media, so the entries are listed but
    // not split.
    if (const Box* hdlr = child(media, "hdlr", 0)) readText(*hdlr, 8, 4, handler);
    Box* minf = mutableChild(media, "minf");
    Box* stbl = minf ? mutableChild(*minf, "stbl") : nullptr;
    Box* stsd = stbl ? mutableChild(*stbl, "stsd") : nullptr;
    // stsd: version and flags, entry count, then the sample entries.
    if (!stsd || stsd->size < 8) return;
    parseChildren(*stsd, stsd->payload + 8, stsd->payload + stsd->size, depth + 1, false);
    const size_t fields = sampleEntryFields(handler);
    if (fields == 0) return;
    for (Box& entry : stsd->children)
        if (entry.size >= fields)
            parseChildren(entry, entry.payload + fields, entry.payload + entry.size, depth + 2, false);
}

const Box* BoxTree::find(const std::string& path) const
{
    const Box* box = &m_root;
    size_t start = 0;
    // Using <= admits the last component: in "moov.trak[1]", 12 characters long, the final dot is
    // taken as 12 and start becomes 13, which ends the loop.
    while (box && start <= path.size())
    {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        std::string component = path.substr(start, dot - start);
        size_t index = 0;
        const size_t bracket = component.find('[');
        if (bracket != std::string::npos)
        {
            if (component.back() != ']') return nullptr;
            const std::string digits = component.substr(bracket + 1, component.size() - bracket - 2);
            // At most nine digits are accepted, so std::stoul cannot overflow and throw.
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return nullptr;
            index = std::stoul(digits);
            component.resize(bracket);
        }
        box = child(*box, component, index);
        start = dot + 1;
    }
    return box;
}

bool BoxTree::readUnsigned(const Box& box, size_t offset, size_t width, uint64_t& value) const
{
    // The offset is tested first so that the subtraction cannot wrap; comparing offset + width
    // with the size could overflow.
    if (width > 8 || offset > box.size || width > box.size - offset) return false;
    value = bigEndian(m_bytes.data() + box.payload + offset, width);
    return true;
}

bool BoxTree::readText(const Box& box, size_t offset, size_t length, std::string& text) const
{
    if (offset > box.size || length > box.size - offset) return false;
    text.assign(reinterpret_cast<const char*>(m_bytes.data() + box.payload + offset), length);
    return true;
}

} // namespace MP4Boxes
