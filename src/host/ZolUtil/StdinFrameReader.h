#ifndef ZOLUTIL_STDINFRAMEREADER_H
#define ZOLUTIL_STDINFRAMEREADER_H

#include "ByteBuffer.h"

namespace ZolUtil {

// Reads the next frame of standard input (see FileStream for the framing)
// into `frame`; throws FileStreamException when there is none or it is cut
// short. One caller at a time.
void readStdinFrame(ByteBuffer& frame);

} // namespace ZolUtil

#endif
