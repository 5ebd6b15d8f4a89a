/*
 * Holds a plug-in's identity and its table of file types, and gives neutral answers for the
 * factories and hooks a plug-in may override. The shorter addType() forms funnel into the longest
 * one, which appends to the table that findType() searches.
 */
#include <ZolMovie/MovieIO.h>

#include <strings.h>

namespace ZolMovie {

MovieIO::MovieIO(const std::string& identifier, const std::string& sortKey)
    : m_identifier(identifier), m_sortKey(sortKey)
{
}

MovieIO::~MovieIO() = default;

// The first match in registration order wins. A type with capabilities 3 matches a request for
// MovieWrite (3 & 2 = 2), while a request for 0 matches nothing. The pointer refers into m_types,
// so a later addType() can invalidate it.
const MovieIO::MovieTypeInfo* MovieIO::findType(const std::string& extension, unsigned int capabilities) const
{
    for (const MovieTypeInfo& type : m_types)
        if (strcasecmp(type.extension.c_str(), extension.c_str()) == 0 && (type.capabilities & capabilities))
            return &type;
    return nullptr;
}

void MovieIO::init() {}
std::string MovieIO::about() const { return m_identifier; }
MovieReader* MovieIO::movieReader() const { return nullptr; }
MovieWriter* MovieIO::movieWriter() const { return nullptr; }
void MovieIO::getMovieInfo(const std::string&, MovieInfo&) const {}

void MovieIO::addType(const std::string& extension, unsigned int capabilities)
{
    // The extension doubles as the description.
    addType(extension, extension, capabilities, {}, {}, {}, {});
}

void MovieIO::addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                      const StringPairVector& videoCodecs, const StringPairVector& audioCodecs)
{
    addType(extension, description, capabilities, videoCodecs, audioCodecs, {}, {});
}

void MovieIO::addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                      const StringPairVector& videoCodecs, const StringPairVector& audioCodecs,
                      const ParameterVector& encodeParameters, const ParameterVector& decodeParameters)
{
    m_types.push_back({extension, description, capabilities, videoCodecs, audioCodecs, encodeParameters,
                       decodeParameters});
}

} // namespace ZolMovie
