#ifndef HTJ2K_DECODEHTJ2K_H
#define HTJ2K_DECODEHTJ2K_H

#include <HTJ2K/OpenJPH.h>
#include <ZolFB/FrameBuffer.h>

namespace ZolFB {

// Decodes the HTJ2K code stream that starts at `input`'s position into an
// interleaved frame buffer of component 0's reconstructed size, one channel per
// component, rows top first: 8-bit samples for 8-bit streams, 16-bit otherwise
// (10-bit values shifted left by 6, 12-bit by 4). Samples are held to the
// component-0 range. Components sampled more coarsely or finely than
// component 0 are repeated or thinned onto its grid.
// `buffer`: restructured, given orientation TOPLEFT and returned; null: a new
// buffer (orientation NATURAL) that the caller owns. Sets the unsigned int
// attribute "fileBitDepth". `input` is neither closed nor deleted.
// The headers and tile parts are checked here, before anything is allocated:
// UnsupportedException for a signed or non-linearly transformed component 0,
// for a component too large for a frame buffer and, "HTJ2K: unsupported
// coding option in jpeg2000 image", for a coding option OpenJPH would skip
// and so decode a wrong image (in the main header: readCodeStreamHeader; a
// COD, COC, QCD, QCC, RGN, POC or PPT segment in a tile-part header);
// IOException for damage (readCodeStreamHeader), "HTJ2K: truncated jpeg2000
// image" for a stream cut inside a tile part, "HTJ2K: invalid tile part in
// jpeg2000 image" for a tile-part header not made of marker segments ending
// in SOD, "HTJ2K: too little data for the image size in jpeg2000 image" for
// a stream holding fewer bytes than its image needs
// (ImageGrid::leastStreamBytes). OpenJPH decodes in the decoder process
// (decodeInDecoderProcess), never in this one.
FrameBuffer* decodeHTJ2K(ojph::infile_base* input, FrameBuffer* buffer);

} // namespace ZolFB

#endif
