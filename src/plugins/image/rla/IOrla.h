#ifndef ZOL_RLA_IORLA_H
#define ZOL_RLA_IORLA_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads RLA images and their RPF variant (render information and further
// geometry-buffer channels) into one buffer whose channels share the
// header's data type, with the header's fields as "RLA/" attributes.
// Writing and the attribute accessors are the base's.
class IOrla : public FrameBufferIO
{
  public:
    IOrla();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // Reads every channel when the request's leading flag is set, otherwise
    // the first four.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
};

} // namespace ZolFB

#endif
