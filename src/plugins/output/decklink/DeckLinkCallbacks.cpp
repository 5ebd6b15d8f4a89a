/*
 * Passes driver callbacks on to the device through a gate that counts the calls in flight. Opening
 * the gate lets calls reach the device, and closing it refuses new ones and waits for the count to
 * reach zero. One mutex guards both the gate and the count, but it is not held while the device
 * works.
 */
#include "DeckLinkCallbacks.h"

#include "DeckLinkVideoDevice.h"

#include <exception>
#include <iostream>
#include <string>

namespace BmdOutput {

namespace {

// A message on one line.
std::string oneLine(std::string text)
{
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

} // namespace

HRESULT DeckLinkCallbacks::QueryInterface(REFIID iid, LPVOID* out)
{
    if (!out) return E_INVALIDARG;
    // IUnknown is a base of both callback interfaces, so one of them has to be picked for it.
    if (iid == IID_IDeckLinkVideoOutputCallback || iid == IID_IUnknown)
        *out = static_cast<IDeckLinkVideoOutputCallback*>(this);
    else if (iid == IID_IDeckLinkAudioOutputCallback)
        *out = static_cast<IDeckLinkAudioOutputCallback*>(this);
    else
        *out = nullptr;
    return *out ? S_OK : E_NOINTERFACE;
}

HRESULT DeckLinkCallbacks::ScheduledFrameCompleted(IDeckLinkVideoFrame*, BMDOutputFrameCompletionResult)
{
    // Late, dropped and flushed frames free a transfer like completed ones.
    guarded("ScheduledFrameCompleted", [this] { m_device.scheduledFrameCompleted(); });
    return S_OK;
}

HRESULT DeckLinkCallbacks::RenderAudioSamples(bool preroll)
{
    guarded("RenderAudioSamples", [this, preroll] { m_device.renderAudioSamples(preroll); });
    return S_OK;
}

void DeckLinkCallbacks::openGate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
}

// Must not be called from inside a callback, which would wait for itself, nor with a lock held
// that a callback needs.
void DeckLinkCallbacks::closeGateAndWait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_open = false;
    m_idle.wait(lock, [this] { return m_inFlight == 0; });
}

template <class Call> void DeckLinkCallbacks::guarded(const char* name, Call call)
{
    {
        // Testing the gate and counting the call under one lock leaves no moment when a closer
        // could miss it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open) return;
        ++m_inFlight;
    }
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR: BlackMagic: " << name << ": " << oneLine(e.what()) << std::endl;
    }
    catch (...)
    {
        std::cerr << "ERROR: BlackMagic: " << name << ": unknown exception" << std::endl;
    }
    // Reached after a throw too, since both handlers fall through to here.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_inFlight == 0) m_idle.notify_all();
}

} // namespace BmdOutput
