#ifndef ZOLMOVIE_MOVIEIO_H
#define ZOLMOVIE_MOVIEIO_H

#include <ZolMovie/MovieInfo.h>
#include <ZolUtil/NamedValues.h>
#include <string>
#include <utility>
#include <vector>

namespace ZolMovie {

class MovieReader;
class MovieWriter;

// The base of every movie plug-in object: its identity, the containers it
// serves, named settings, and the reader and writer factories.
class MovieIO
{
  public:
    // Capability bits the host tests to pick a plug-in; the others are passed through.
    enum Capability : unsigned int
    {
        MovieRead = 0x1,
        MovieWrite = 0x2,
        AnyCapability = 0xffffffffu
    };

    // A named setting a request may carry; `codec` is empty when it applies to every codec.
    struct Parameter
    {
        std::string name;
        std::string description;
        std::string codec;
    };
    using ParameterVector = std::vector<Parameter>;
    using StringPairVector = std::vector<std::pair<std::string, std::string>>;

    struct MovieTypeInfo
    {
        std::string extension;
        std::string description;
        unsigned int capabilities = 0;
        StringPairVector videoCodecs; // (name, description)
        StringPairVector audioCodecs;
        ParameterVector encodeParameters;
        ParameterVector decodeParameters;
    };
    using MovieTypeInfos = std::vector<MovieTypeInfo>;

    MovieIO(const std::string& identifier, const std::string& sortKey);
    virtual ~MovieIO();
    MovieIO(const MovieIO&) = delete;
    MovieIO& operator=(const MovieIO&) = delete;

    const std::string& identifier() const { return m_identifier; }
    const std::string& sortKey() const { return m_sortKey; }
    const MovieTypeInfos& movieTypes() const { return m_types; }
    // The registered type of `extension` (no dot, any letter case) with any of `capabilities`, or null.
    const MovieTypeInfo* findType(const std::string& extension, unsigned int capabilities) const;

    // Where the host found the plug-in's library; set before init().
    const std::string& pluginPath() const { return m_pluginPath; }
    void setPluginPath(const std::string& path) { m_pluginPath = path; }

    // Set-up that waits until the object is installed; the host calls it once
    // after create and before anything else. Base: nothing.
    virtual void init();
    virtual std::string about() const;
    // New reader or writer owned by the caller; base: null.
    virtual MovieReader* movieReader() const;
    virtual MovieWriter* movieWriter() const;
    // Base: nothing.
    virtual void getMovieInfo(const std::string& path, MovieInfo& info) const;

    void setIntAttribute(const std::string& name, int value) { m_values.set(name, value); }
    int getIntAttribute(const std::string& name) const { return m_values.get<int>(name); }
    void setStringAttribute(const std::string& name, const std::string& value) { m_values.set(name, value); }
    std::string getStringAttribute(const std::string& name) const { return m_values.get<std::string>(name); }
    void setDoubleAttribute(const std::string& name, double value) { m_values.set(name, value); }
    double getDoubleAttribute(const std::string& name) const { return m_values.get<double>(name); }

    void addType(const std::string& extension, unsigned int capabilities);
    void addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                 const StringPairVector& videoCodecs, const StringPairVector& audioCodecs);
    void addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                 const StringPairVector& videoCodecs, const StringPairVector& audioCodecs,
                 const ParameterVector& encodeParameters, const ParameterVector& decodeParameters);

  private:
    std::string m_identifier;
    std::string m_sortKey;
    std::string m_pluginPath;
    MovieTypeInfos m_types;
    ZolUtil::NamedValues m_values;
};

} // namespace ZolMovie

#endif
