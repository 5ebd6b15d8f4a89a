/*
 * Answers the two attributes that the film-scan plug-ins add and passes other names to
 * StreamingFrameBufferIO. The setters change the members that the accessors and attribute getters
 * read, so a new value shows at the next query.
 */
#include "FilmScan/FilmScanIO.h"

namespace ZolFB {

namespace {

// Spelt as hosts and stored files spell it.
const char* const chromaticityAttribute = "useChromaticies";
const char* const formatAttribute = "format";

} // namespace

FilmScanIO::FilmScanIO(const std::string& identifier, const std::string& sortKey, StorageFormat format,
                       bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO(identifier, sortKey, ioMethod, ioSize, ioMaxAsync),
      m_useChromaticities(useChromaticities),
      m_storageFormat(format)
{
}

bool FilmScanIO::getBoolAttribute(const std::string& name) const
{
    if (name == chromaticityAttribute) return m_useChromaticities;
    return StreamingFrameBufferIO::getBoolAttribute(name);
}

void FilmScanIO::setBoolAttribute(const std::string& name, bool value)
{
    if (name == chromaticityAttribute) m_useChromaticities = value;
    // The base class is told of every name, this class's own included, whereas setStringAttribute
    // keeps "format" to itself.
    StreamingFrameBufferIO::setBoolAttribute(name, value);
}

std::string FilmScanIO::getStringAttribute(const std::string& name) const
{
    // A format value without a name falls through to the base class.
    if (name == formatAttribute)
        if (const char* formatName = storageFormatName(m_storageFormat)) return formatName;
    return StreamingFrameBufferIO::getStringAttribute(name);
}

void FilmScanIO::setStringAttribute(const std::string& name, const std::string& value)
{
    if (name != formatAttribute)
    {
        StreamingFrameBufferIO::setStringAttribute(name, value);
        return;
    }
    // With false, "RGB10" is not taken as an alias: it gives -1 and the format stays.
    const int format = storageFormatValue(value, false);
    if (format >= 0) m_storageFormat = StorageFormat(format);
}

} // namespace ZolFB
