// Stereo: the ring's frames in pairs, each left frame handing out its right eye.
#include "DeckLinkVideoDevice.h"

#include <stdexcept>

namespace BmdOutput {

// Even positions hold left eyes and the odd ones after them right eyes: six frames give the pairs
// 0-1, 2-3 and 4-5. A last frame without a partner is left unpaired.
void DeckLinkVideoDevice::pairStereoFrames()
{
    for (size_t i = 0; i + 1 < m_outputFrames.size(); i += 2)
    {
        IDeckLinkMutableVideoFrame* left = m_outputFrames[i];
        IDeckLinkMutableVideoFrame* right = m_outputFrames[i + 1];
        Owned<StereoVideoFrame::Provider> provider(new StereoVideoFrame::Provider(left, right));
        if (left->SetInterfaceProvider(IID_IDeckLinkVideoFrame3DExtensions, provider.get()) != S_OK)
            throw std::runtime_error("Failed to set stereo interface provider on left frame.");
        // Keyed by the right frame, the one stereoProviderFor() is asked about. The throw above
        // comes first, so this loop lists only providers their left frame accepted.
        m_stereoProviders[right] = std::move(provider);
    }
}

StereoVideoFrame::Provider* DeckLinkVideoDevice::stereoProviderFor(IDeckLinkMutableVideoFrame* right) const
{
    const auto found = m_stereoProviders.find(right);
    return found == m_stereoProviders.end() ? nullptr : found->second.get();
}

} // namespace BmdOutput
