#ifndef QZ_EXEC_BLOCKS_H
#define QZ_EXEC_BLOCKS_H

#include "exec/Node.h"

namespace Qz {

class Thread;

// The node functions of statement lists, in the native type T of the last
// statement's value; each representation holds the copies of its own T. The
// statements before the last run through their types only to run; the last
// one's function is called directly, so its value stays in its native type.
// The void copies run every statement through its type.
template <typename T>
struct Blocks
{
    // The statements in order; the last one's value.
    static T simpleBlock(const Node& node, Thread& thread);
    // The same in a frame of its own on the value stack, whose size (slots of
    // the block's variables) the data node holds in its first 32 bits; the
    // frame is gone on every way out.
    static T frameBlock(const Node& node, Thread& thread);
    // The same under a point where a failed pattern test lands and becomes
    // PatternFailedException; it adds no frame.
    static T patternBlock(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
