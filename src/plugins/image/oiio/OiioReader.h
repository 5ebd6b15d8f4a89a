#ifndef OIIO_OIIOREADER_H
#define OIIO_OIIOREADER_H

#include <ZolFB/FrameBuffer.h>

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>

namespace ZolFB {

// One opened OpenImageIO reader of a file, released when it goes. Failing
// to find a reader, to open or to decode throws IOException
// "OIIO: Unable to open file "<path>" for reading. <OpenImageIO's error>".
class OiioReader
{
  public:
    explicit OiioReader(const std::string& path);
    ~OiioReader();
    OiioReader(const OiioReader&) = delete;
    OiioReader& operator=(const OiioReader&) = delete;

    bool isPhotoshop() const;
    const OIIO::ImageSpec& spec() const { return m_input->spec(); }
    // Makes `index` the current subimage; false when the file has none of that index.
    bool seek(int index);
    // Reads the current subimage into `fb`, shaped for it.
    void readInto(FrameBuffer& fb, int subimage);

  private:
    [[noreturn]] void fail() const;

    std::string m_path;
    std::unique_ptr<OIIO::ImageInput> m_input;
};

} // namespace ZolFB

#endif
