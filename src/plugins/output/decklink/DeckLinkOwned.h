#ifndef BMDOUTPUT_DECKLINKOWNED_H
#define BMDOUTPUT_DECKLINKOWNED_H

#include <DeckLinkAPI.h>

#include <memory>

namespace BmdOutput {

// Releases a DeckLink interface when it goes.
struct Releaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};

// One reference on a DeckLink interface, released by its owner.
template <class Interface> using Owned = std::unique_ptr<Interface, Releaser>;

} // namespace BmdOutput

#endif
