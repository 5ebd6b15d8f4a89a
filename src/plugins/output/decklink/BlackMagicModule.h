#ifndef BMDOUTPUT_BLACKMAGICMODULE_H
#define BMDOUTPUT_BLACKMAGICMODULE_H

#include <ZolApp/VideoModule.h>

#include <string>

namespace BmdOutput {

// The DeckLink boards: one device per board interface that outputs video in
// at least one of the device's formats. Construction throws when there is none.
class BlackMagicModule : public ZolApp::VideoModule
{
  public:
    BlackMagicModule();
    ~BlackMagicModule() override;

    std::string name() const override;
    std::string SDKIdentifier() const override;
    std::string SDKInfo() const override;
    // Switches to the profile ZOL_BLACKMAGIC_PROFILE names, then lists the boards.
    void open() override;
    void close() override;
    bool isOpen() const override;
};

} // namespace BmdOutput

#endif
