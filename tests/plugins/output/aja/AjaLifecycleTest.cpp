// Bind, many frames with audio from another thread, unbind and close, mono
// and stereo: the threads meet only through their locks (run it under
// ThreadSanitizer with `make tsan`).
#include "AjaFramePath.h"

#include <atomic>

using namespace AjaTest;

TEST(AjaLifecycle, ManyFramesWithAudioFromAnotherThread)
{
    struct Case
    {
        const char* data;
        const char* method;
    };
    const std::vector<Case> cases = {
        {"8 Bit 3G RGBA", "basic"},
        {"8 Bit YCrCb 4:2:2 (YUV-8)", "ppbo"},
        {"Stereo Dual 10 Bit 3G RGB", "ipbo"},
        {"Stereo Dual 10 Bit 3G RGB", "ppbo"},
    };
    NTV2Script::setClockSpeed(50.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.data) + ", " + c.method);
        FramePath path("720p 60Hz", c.data, {"--method=" + std::string(c.method)}, {},
                       [](ZolGLF::GLBindableVideoDevice* device) { device->setAudioOutputEnabled(true); });
        const bool stereo = path.device->isStereo();
        // A ring of frames per eye: a frame being read back is drawn into again
        // only once the device has let go of it.
        std::vector<ZolGLF::GLFBO*> left, right;
        for (int k = 0; k < 4; ++k)
        {
            left.push_back(path.tagged(k));
            right.push_back(path.tagged(10 + k));
        }
        path.bind();

        std::atomic<bool> done{false};
        std::thread audio([&] {
            std::vector<int32_t> samples(800 * 2, 7);
            while (!done)
            {
                path.device->transferAudio(samples.data(), 800);
                path.device->outputTime();
                path.device->deviceLatency();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        for (int k = 0; k < 40; ++k)
        {
            // Paced as a host paces itself, within reason.
            for (int wait = 0; wait < 200 && path.device->willBlockOnTransfer(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stereo)
                path.device->transfer2(left[size_t(k) % 4], right[size_t(k) % 4]);
            else
                path.device->transfer(left[size_t(k) % 4]);
        }
        done = true;
        audio.join();
        path.device->unbind();
        path.device->close();
        EXPECT_GT(playedFrames(0).size(), 10u);
        // The thread may stop between the two channels of a frame.
        if (stereo)
        {
            EXPECT_LE(playedFrames(0).size() - playedFrames(1).size(), 1u);
        }
    }
    NTV2Script::setClockSpeed(1.0);
}
