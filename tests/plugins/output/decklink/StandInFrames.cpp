/*
 * Installs a single scripted board, takes it from the iterator and asks it for its output, then
 * keeps a reference to both until destruction. Frames made from that output belong to the caller,
 * who releases them.
 */
#include "StandInFrames.h"

#include <stdexcept>

StandInFrames::StandInFrames(const DeckLinkStandIn::BoardScript& script)
{
    DeckLinkStandIn::setBoards({script});
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
    const HRESULT found = iterator->Next(&m_board);
    iterator->Release();
    if (found != S_OK) throw std::runtime_error("no scripted board");
    void* output = nullptr;
    if (m_board->QueryInterface(IID_IDeckLinkOutput, &output) != S_OK)
    {
        // The destructor does not run when the constructor throws, so the board has to be released
        // by hand here.
        m_board->Release();
        throw std::runtime_error("the scripted board has no output");
    }
    m_output = static_cast<IDeckLinkOutput*>(output);
}

StandInFrames::~StandInFrames()
{
    if (m_output) m_output->Release();
    if (m_board) m_board->Release();
}

IDeckLinkMutableVideoFrame* StandInFrames::make()
{
    IDeckLinkMutableVideoFrame* frame = nullptr;
    if (m_output->CreateVideoFrame(8, 2, 32, bmdFormat8BitBGRA, bmdFrameFlagFlipVertical, &frame) != S_OK)
        throw std::runtime_error("the scripted board made no frame");
    return frame;
}

ULONG references(IUnknown* object)
{
    object->AddRef();
    // Release returns the count left after it, which is the count before the AddRef.
    return object->Release();
}
