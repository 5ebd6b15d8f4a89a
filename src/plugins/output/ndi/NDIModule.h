#ifndef NDI_NDIMODULE_H
#define NDI_NDIMODULE_H

#include <ZolApp/VideoModule.h>

namespace NDI {

// The NDI output module: initialises the run-time and offers one sender device.
class NDIModule : public ZolApp::VideoModule
{
  public:
    // Throws ZolExc::Exception "Cannot run NDI" when no device could be made.
    NDIModule();
    ~NDIModule() override;

    std::string name() const override;
    std::string SDKIdentifier() const override;
    std::string SDKInfo() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;

  private:
    bool m_initialised = false;
};

} // namespace NDI

#endif
