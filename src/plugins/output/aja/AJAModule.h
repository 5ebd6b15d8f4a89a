#ifndef AJAOUTPUT_AJAMODULE_H
#define AJAOUTPUT_AJAMODULE_H

#include <ZolApp/VideoModule.h>

#include <cstdint>

namespace AjaOutput {

// How devices treat their boards: program them (normal), or keep the set-up
// the vendor's control panel made and only feed frames.
enum OperationMode
{
    NormalMode = 0,
    ControlPanelMode = 1
};

// Four-character application codes the driver knows the holder of a board by.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}
constexpr uint32_t normalApplicationCode = fourCC('X', 'Q', 'S', '0');
constexpr uint32_t controlPanelApplicationCode = fourCC('X', 'Q', 'S', '1');

// One device per board the scanner finds, in scan order.
class AJAModule : public ZolApp::VideoModule
{
  public:
    // Throws when no board is found.
    AJAModule(void* opaque, unsigned applicationCode, OperationMode mode);
    ~AJAModule() override;

    std::string name() const override;
    std::string SDKIdentifier() const override;
    std::string SDKInfo() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;

  private:
    void deleteDevices();

    OperationMode m_mode;
    unsigned m_applicationCode;
};

} // namespace AjaOutput

#endif
