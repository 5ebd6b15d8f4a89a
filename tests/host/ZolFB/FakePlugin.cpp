// An image plug-in for the loader test: one read-only type "fake".
#include <ZolFB/FrameBufferIO.h>

namespace {

class FakeIO : public ZolFB::FrameBufferIO
{
  public:
    FakeIO() : FrameBufferIO("IOfake", "m9") { addType("fake", "Fake image", ImageRead); }
};

} // namespace

extern "C" {
ZolFB::FrameBufferIO* create()
{
    return new FakeIO;
}
void destroy(ZolFB::FrameBufferIO* io)
{
    delete io;
}
}
