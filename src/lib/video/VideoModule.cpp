/*
 * Neutral defaults for an output module: nothing opens, and the device list stays empty until a
 * derived module fills it.
 */
#include "ZolApp/VideoModule.h"

namespace ZolApp {

VideoModule::VideoModule(void*)
{
}

VideoModule::~VideoModule() = default;

std::string VideoModule::name() const
{
    return "UNNAMED";
}

std::string VideoModule::SDKIdentifier() const
{
    return std::string();
}

std::string VideoModule::SDKInfo() const
{
    return std::string();
}

void VideoModule::open()
{
}

void VideoModule::close()
{
}

// False even after open(), so a derived module overrides them together.
bool VideoModule::isOpen() const
{
    return false;
}

// Refers to the member itself, so it is valid only while the module lives.
const std::vector<VideoDevice*>& VideoModule::devices() const
{
    return m_devices;
}

VideoDevice* VideoModule::deviceFromPosition(int, int) const
{
    return nullptr;
}

} // namespace ZolApp
