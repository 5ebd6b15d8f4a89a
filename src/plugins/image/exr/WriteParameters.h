#ifndef ZOLFB_EXRWRITEPARAMETERS_H
#define ZOLFB_EXRWRITEPARAMETERS_H

#include <OpenEXR/ImfAttribute.h>
#include <OpenEXR/ImfCompression.h>
#include <OpenEXR/ImfHeader.h>
#include <ZolFB/FrameBufferIO.h>
#include <ZolUtil/RegEx.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZolFB {
namespace Exr {

// What a write request's parameters make of every header of the file: the
// shared attributes, ACES output, the pass-through pattern for the frame
// buffers' own attributes, the compression and the DWA level.
class ExrWriteParameters
{
  public:
    using SharedAttribute = std::pair<std::string, std::unique_ptr<Imf::Attribute>>;

    // Reads the parameters in order (unknown typed values are skipped with a warning).
    ExrWriteParameters(const std::string& path, const FrameBufferIO::WriteRequest& request);

    bool aces() const { return m_aces; }
    bool hasPassThrough() const { return m_hasPassThrough; }
    bool passesThrough(const std::string& exportName) const { return m_passThrough.matches(exportName); }
    const std::vector<SharedAttribute>& sharedAttributes() const { return m_shared; }

    // The request's compression, adjusted for ACES output (with warnings);
    // then, for ACES output, checks the shared chromaticities.
    void chooseCompression();
    Imf::Compression compression() const { return m_compression; }

    // The shared attributes, then (DWA compressions) "dwaCompressionLevel".
    void insertShared(Imf::Header& header) const;
    void insertDwaLevel(Imf::Header& header) const;

  private:
    void append(const std::string& name, Imf::Attribute* attribute);
    void appendTyped(const std::string& name, const std::string& code, const std::string& value);

    const FrameBufferIO::WriteRequest& m_request;
    std::vector<SharedAttribute> m_shared;
    bool m_aces;
    bool m_hasPassThrough = false;
    ZolUtil::RegEx m_passThrough;
    Imf::Compression m_compression = Imf::PIZ_COMPRESSION;
};

} // namespace Exr
} // namespace ZolFB

#endif
