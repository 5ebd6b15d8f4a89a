#ifndef ZOL_RLA_RENDERINFO_H
#define ZOL_RLA_RENDERINFO_H

#include <ZolFB/FrameBuffer.h>

#include <cstdio>
#include <string>

namespace ZolFB {
namespace RLA {

// Reads the render-information record of an RPF file (after its offset
// table; either record size) and sets its camera attributes "RLA/BRQ/..." on
// `fb`. A record the file cannot give throws ZolFB::IOException "RLA: ",
// the reason, ": " and the path.
void readRenderInfo(std::FILE* file, FrameBuffer& fb, const std::string& path);

} // namespace RLA
} // namespace ZolFB

#endif
