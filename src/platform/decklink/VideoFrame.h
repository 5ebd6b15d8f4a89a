#ifndef DECKLINK_VIDEOFRAME_H
#define DECKLINK_VIDEOFRAME_H

#include "BoardState.h"

#include <DeckLinkAPI.h>

#include <memory>

namespace DeckLinkStandIn {

// Bytes in one row of width pixels of a format; -1 for a format the boards do not offer.
long rowBytesFor(BMDPixelFormat pixelFormat, long width);

// A frame of exactly rowBytes x height bytes of host memory, so that a write
// past it is an overrun the sanitizer sees. Its calls are logged on board.
IDeckLinkMutableVideoFrame* makeVideoFrame(std::shared_ptr<BoardState> board, long width, long height,
                                           long rowBytes, BMDPixelFormat pixelFormat, BMDFrameFlags flags);

} // namespace DeckLinkStandIn

#endif
