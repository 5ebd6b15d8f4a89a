#ifndef BMDOUTPUT_DECKLINKAPILOADER_H
#define BMDOUTPUT_DECKLINKAPILOADER_H

#include <DeckLinkAPI.h>

namespace BmdOutput {

// A new board iterator from the DeckLink framework, loaded on the first call
// of the process; null when the framework or its entry point is missing.
IDeckLinkIterator* CreateDeckLinkIteratorInstance();

} // namespace BmdOutput

#endif
