#ifndef BMDOUTPUT_STEREOVIDEOFRAME_H
#define BMDOUTPUT_STEREOVIDEOFRAME_H

#include "ReferenceCounted.h"

#include <DeckLinkAPI.h>

namespace BmdOutput {

// The 3D extension of a left-eye frame: hands the board the pair's right eye.
// Holds a reference on both frames; deleted with its last reference.
class StereoVideoFrame : public ReferenceCounted<IDeckLinkVideoFrame3DExtensions>
{
  public:
    // What a left frame answers, through its interface provider, when asked
    // for its 3D extension: a new StereoVideoFrame of the pair. Holds a
    // reference on the right frame, none on the left, which holds the provider.
    class Provider : public ReferenceCounted<IUnknown>
    {
      public:
        // right may be null. Throws std::invalid_argument without a left frame.
        Provider(IDeckLinkMutableVideoFrame* left, IDeckLinkMutableVideoFrame* right);
        Provider(const Provider&) = delete;
        Provider& operator=(const Provider&) = delete;

        HRESULT QueryInterface(REFIID iid, LPVOID* out) override;

        IDeckLinkMutableVideoFrame* leftFrame() const { return m_left; }

      private:
        ~Provider() override;

        IDeckLinkMutableVideoFrame* const m_left;
        IDeckLinkMutableVideoFrame* const m_right;
    };

    // right may be null. Throws std::invalid_argument without a left frame.
    StereoVideoFrame(IDeckLinkMutableVideoFrame* left, IDeckLinkMutableVideoFrame* right);
    StereoVideoFrame(const StereoVideoFrame&) = delete;
    StereoVideoFrame& operator=(const StereoVideoFrame&) = delete;

    // Answers as IUnknown and as the 3D extension.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    BMDVideo3DPackingFormat Get3DPackingFormat() override;
    // S_FALSE when the pair has no right frame.
    HRESULT GetFrameForRightEye(IDeckLinkVideoFrame** rightEyeFrame) override;

  private:
    ~StereoVideoFrame() override;

    IDeckLinkMutableVideoFrame* const m_left;
    IDeckLinkMutableVideoFrame* const m_right;
};

} // namespace BmdOutput

#endif
