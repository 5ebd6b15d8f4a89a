#ifndef ZOLFB_FRAMEBUFFERIO_H
#define ZOLFB_FRAMEBUFFERIO_H

#include <ZolFB/FBInfo.h>
#include <ZolFB/FrameBuffer.h>
#include <ZolUtil/NamedValues.h>
#include <string>
#include <utility>
#include <vector>

namespace ZolFB {

// The base of every image plug-in object: its identity, the file types it
// serves, and the operations the host calls.
class FrameBufferIO
{
  public:
    // Capability bits of addType; the other bits are passed through.
    enum Capability : unsigned int
    {
        ImageRead = 0x4,
        ImageWrite = 0x8,
        AnyCapability = 0xffffffffu
    };

    using StringVector = std::vector<std::string>;
    using StringPair = std::pair<std::string, std::string>;
    using StringPairVector = std::vector<StringPair>;
    using FrameBufferVector = std::vector<FrameBuffer*>;
    using ConstFrameBufferVector = std::vector<const FrameBuffer*>;

    // What one read asks for.
    struct ReadRequest
    {
        bool allChannels = false; // the leading flag: every selected channel, not only R, G, B, A
        StringVector views;
        StringVector layers;
        StringVector channels;
        StringPairVector parameters; // (name, value)
    };

    // What one write asks for.
    struct WriteRequest
    {
        bool allowConversion = false; // may convert to linear Rec. 709; merges planes
        bool keepPlanar = false;      // with allowConversion clear: keep planar buffers in planes
        std::string codec;            // codec or compression name
        float quality = 0.9f;         // 0.9 counts as unchanged
        StringPairVector parameters;  // (name, value), keys such as "output/gamma"
    };

    // One registered file type. Lists are (name, description) pairs.
    struct FileType
    {
        std::string extension;
        std::string description;
        unsigned int capabilities = 0;
        StringPairVector codecs;
        StringPairVector encodeParameters;
        StringPairVector decodeParameters;
    };
    using FileTypes = std::vector<FileType>;

    FrameBufferIO(const std::string& identifier, const std::string& sortKey);
    virtual ~FrameBufferIO();
    FrameBufferIO(const FrameBufferIO&) = delete;
    FrameBufferIO& operator=(const FrameBufferIO&) = delete;

    const std::string& identifier() const { return m_identifier; }
    const std::string& sortKey() const { return m_sortKey; }
    const FileTypes& fileTypes() const { return m_fileTypes; }
    // The registered type of `extension` (no dot, any letter case) that has any
    // of `capabilities`, or null.
    const FileType* findType(const std::string& extension, unsigned int capabilities) const;

    virtual std::string about() const;
    // Base: through readImages; the first buffer read becomes `fb` (its further
    // planes included), the others are deleted.
    virtual void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const;
    // Base: through readImage into one new buffer appended to `fbs`.
    virtual void readImages(FrameBufferVector& fbs, const std::string& path, const ReadRequest& request) const;
    // Base: through writeImages with the one buffer.
    virtual void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const;
    // Base: through writeImage with the first buffer.
    virtual void writeImages(const ConstFrameBufferVector& fbs, const std::string& path,
                             const WriteRequest& request) const;
    // Base: throws UnsupportedException.
    virtual void getImageInfo(const std::string& path, FBInfo& info) const;

    // Base accessors: a setter stores the value under its name, a getter returns
    // it (false, 0, "" or 0.0 when it was never set).
    virtual bool getBoolAttribute(const std::string& name) const;
    virtual void setBoolAttribute(const std::string& name, bool value);
    virtual int getIntAttribute(const std::string& name) const;
    virtual void setIntAttribute(const std::string& name, int value);
    virtual std::string getStringAttribute(const std::string& name) const;
    virtual void setStringAttribute(const std::string& name, const std::string& value);
    virtual double getDoubleAttribute(const std::string& name) const;
    virtual void setDoubleAttribute(const std::string& name, double value) const;

    void addType(const std::string& extension, const std::string& description, unsigned int capabilities);
    void addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                 const StringPairVector& codecs);
    void addType(const std::string& extension, const std::string& description, unsigned int capabilities,
                 const StringPairVector& codecs, const StringPairVector& encodeParameters,
                 const StringPairVector& decodeParameters);

  private:
    std::string m_identifier;
    std::string m_sortKey;
    FileTypes m_fileTypes;
    // Mutable: the host's setDoubleAttribute is const.
    mutable ZolUtil::NamedValues m_values;
};

} // namespace ZolFB

#endif
