#include "IOcin.h"

#include <StorageFormatName.h>

namespace ZolFB {

namespace {

const char* const chromaticityAttribute = "useChromaticies";
const char* const formatAttribute = "format";

IOcin::StorageFormat formatFromName(const std::string& name)
{
    const int value = storageFormatValue(name, true);
    return IOcin::StorageFormat(value < 0 ? IOcin::RGB8 : value);
}

} // namespace

IOcin::IOcin(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOcin", "m6", ioMethod, ioSize, ioMaxAsync),
      m_useChromaticities(useChromaticities),
      m_format(format)
{
    init();
}

IOcin::IOcin(const std::string& format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : IOcin(formatFromName(format), useChromaticities, ioMethod, ioSize, ioMaxAsync)
{
}

IOcin::~IOcin() = default;

void IOcin::init()
{
    addType("cin", "Kodak Cineon Digital Film Image", 65548);
    addType("cineon", "Kodak Cineon Digital Film Image", 65548);
}

std::string IOcin::about() const { return "Cineon (Plimb)"; }

bool IOcin::getBoolAttribute(const std::string& name) const
{
    if (name == chromaticityAttribute) return m_useChromaticities;
    return StreamingFrameBufferIO::getBoolAttribute(name);
}

void IOcin::setBoolAttribute(const std::string& name, bool value)
{
    if (name == chromaticityAttribute) m_useChromaticities = value;
    StreamingFrameBufferIO::setBoolAttribute(name, value);
}

std::string IOcin::getStringAttribute(const std::string& name) const
{
    if (name == formatAttribute)
        if (const char* formatName = storageFormatName(m_format)) return formatName;
    return StreamingFrameBufferIO::getStringAttribute(name);
}

void IOcin::setStringAttribute(const std::string& name, const std::string& value)
{
    if (name != formatAttribute)
    {
        StreamingFrameBufferIO::setStringAttribute(name, value);
        return;
    }
    const int format = storageFormatValue(value, false);
    if (format >= 0) m_format = StorageFormat(format);
}

} // namespace ZolFB
