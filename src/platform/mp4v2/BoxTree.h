#ifndef MP4V2_BOXTREE_H
#define MP4V2_BOXTREE_H

#include <cstdint>
#include <string>
#include <vector>

namespace MP4Boxes {

// One box (atom) of the tree: its type and where its payload lies in the
// tree's bytes. Only the boxes on the way to sample entries and their
// children are split into children.
struct Box
{
    std::string type;
    size_t payload = 0; // offset of the payload in BoxTree::bytes()
    size_t size = 0;    // payload length
    std::vector<Box> children;
};

// The 'moov' box of an ISO base media (MP4, QuickTime) file, read into memory
// and split into boxes. Every box size is checked against its parent and the
// file before anything inside it is read: a box that claims more room than it
// has ends the list of its parent's children there.
class BoxTree
{
  public:
    // False when the file cannot be read or has no valid 'moov' box.
    bool read(const std::string& path);

    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    const Box& root() const { return m_root; }

    // The box at a path of types joined by '.', each optionally followed by
    // "[i]" (the i-th child of that type, from 0), starting at the root
    // ("moov.trak[0].mdia"); null when there is none.
    const Box* find(const std::string& path) const;

    // Big-endian fields inside a box's payload; false when they lie outside it.
    bool readUnsigned(const Box& box, size_t offset, size_t width, uint64_t& value) const;
    bool readText(const Box& box, size_t offset, size_t length, std::string& text) const;

  private:
    void parseChildren(Box& parent, size_t begin, size_t end, int depth, bool descend);
    void parseMedia(Box& media, int depth);

    std::vector<unsigned char> m_bytes;
    Box m_root;
};

} // namespace MP4Boxes

#endif
