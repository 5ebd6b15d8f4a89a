#ifndef DECKLINK_VIDEOFRAME_H
#define DECKLINK_VIDEOFRAME_H

#include "BoardState.h"

#include <DeckLinkAPI.h>

#include <map>
#include <memory>

namespace DeckLinkStandIn {

// Bytes in one row of width pixels of a format; -1 for a format the boards do not offer.
long rowBytesFor(BMDPixelFormat pixelFormat, long width);

// A frame of exactly rowBytes x height bytes of host memory, so that a write
// past it is an overrun the sanitizer sees. Its calls are logged on board.
IDeckLinkMutableVideoFrame* makeVideoFrame(std::shared_ptr<BoardState> board, long width, long height,
                                           long rowBytes, BMDPixelFormat pixelFormat, BMDFrameFlags flags);

// The metadata values set on one of these frames (none for another frame).
std::map<uint32_t, double> metadataOf(IDeckLinkVideoFrame* frame);

} // namespace DeckLinkStandIn

#endif
