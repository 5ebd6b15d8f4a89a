/*
 * Gives a left-eye frame its DeckLink 3D extension. The provider registered on the left frame
 * answers a query by building a short-lived pair object, which then hands out the right-eye frame.
 * References run one way, from provider to right frame and from pair object to both, so the left
 * frame and its provider do not keep each other alive.
 */
#include "StereoVideoFrame.h"

#include <stdexcept>

namespace BmdOutput {

namespace {

bool isIUnknown(REFIID iid)
{
    // Built once, at the first call; a constant CFUUID must not be released.
    static const CFUUIDBytes unknown = CFUUIDGetUUIDBytes(
        CFUUIDGetConstantUUIDWithBytes(nullptr, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x46));
    return iid == unknown;
}

} // namespace

StereoVideoFrame::Provider::Provider(IDeckLinkMutableVideoFrame* left, IDeckLinkMutableVideoFrame* right)
    : m_left(left), m_right(right)
{
    if (!m_left) throw std::invalid_argument("At least a left frame should be defined");
    // Taken only after the check above, because a throwing constructor runs no destructor to give
    // it back.
    if (m_right) m_right->AddRef();
}

StereoVideoFrame::Provider::~Provider()
{
    if (m_right) m_right->Release();
}

HRESULT StereoVideoFrame::Provider::QueryInterface(REFIID iid, LPVOID* out)
{
    StereoVideoFrame* frame = new StereoVideoFrame(m_left, m_right);
    // The new frame starts with one reference. A match raises it to two and the release leaves the
    // asker's one; a refusal leaves it at one, and the release deletes it.
    const HRESULT result = frame->QueryInterface(iid, out);
    // The asker holds the frame by the reference the query added; without one it goes now.
    frame->Release();
    return result;
}

StereoVideoFrame::StereoVideoFrame(IDeckLinkMutableVideoFrame* left, IDeckLinkMutableVideoFrame* right)
    : m_left(left), m_right(right)
{
    if (!m_left) throw std::invalid_argument("At minimum a left frame must be defined");
    m_left->AddRef();
    if (m_right) m_right->AddRef();
}

StereoVideoFrame::~StereoVideoFrame()
{
    m_left->Release();
    if (m_right) m_right->Release();
}

HRESULT StereoVideoFrame::QueryInterface(REFIID iid, LPVOID* out)
{
    if (!out) return E_INVALIDARG;
    if (isIUnknown(iid) || iid == IID_IDeckLinkVideoFrame3DExtensions)
    {
        *out = static_cast<IDeckLinkVideoFrame3DExtensions*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

BMDVideo3DPackingFormat StereoVideoFrame::Get3DPackingFormat()
{
    return bmdVideo3DPackingLeftOnly;
}

HRESULT StereoVideoFrame::GetFrameForRightEye(IDeckLinkVideoFrame** rightEyeFrame)
{
    if (!m_right)
    {
        if (rightEyeFrame) *rightEyeFrame = nullptr;
        return S_FALSE;
    }
    // The query adds a reference, which the caller has to release.
    return m_right->QueryInterface(IID_IDeckLinkVideoFrame, reinterpret_cast<void**>(rightEyeFrame));
}

} // namespace BmdOutput
