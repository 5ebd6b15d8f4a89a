#ifndef ZOLAPP_VIDEOMODULE_H
#define ZOLAPP_VIDEOMODULE_H

#include <string>
#include <vector>

namespace ZolApp {

class VideoDevice;

// An output plug-in's entry object: the devices it found. The host reaches it
// only through these virtual operations.
class VideoModule
{
  public:
    explicit VideoModule(void* unused = nullptr);
    // Frees the list only: the derived module deletes its devices.
    virtual ~VideoModule();
    VideoModule(const VideoModule&) = delete;
    VideoModule& operator=(const VideoModule&) = delete;

    virtual std::string name() const;
    virtual std::string SDKIdentifier() const;
    virtual std::string SDKInfo() const;
    virtual void open();
    virtual void close();
    virtual bool isOpen() const;
    virtual const std::vector<VideoDevice*>& devices() const;
    virtual VideoDevice* deviceFromPosition(int x, int y) const;

  protected:
    std::vector<VideoDevice*> m_devices;
};

} // namespace ZolApp

#endif
