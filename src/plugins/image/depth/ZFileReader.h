#ifndef ZOL_DEPTH_ZFILEREADER_H
#define ZOL_DEPTH_ZFILEREADER_H

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

namespace ZFile {

// Reads a depth file: a 136-byte header (magic number, width, height, the
// world-to-screen and world-to-camera matrices) and one 32-bit float depth
// per pixel, in the writer's byte order, which the magic number tells. It
// never throws: `failed()` and `loaded()` tell how reading went.
class Reader
{
  public:
    static constexpr uint32_t magicNumber = 0x2F0867AB;
    static constexpr size_t headerBytes = 136;

    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens `path` as a stream this reader owns and reads it (setInputStream);
    // 0 when it cannot be opened.
    int setInputFile(const std::string& path);
    // Reads the header and every depth from `stream` (named `name` in
    // messages); 1 when the depths are loaded, 0 when the magic number is
    // unknown, the size is not an image's or the stream holds fewer depths
    // than the header says (the failed flag is set then).
    int setInputStream(std::istream* stream, const std::string& name);
    // Forgets the stream, deleting it when this reader opened it.
    void closeFile();

    bool failed() const { return m_failed; }
    bool loaded() const { return !m_notLoaded; }
    bool swapped() const { return m_swapped; }
    uint16_t width() const { return m_width; }
    uint16_t height() const { return m_height; }
    const float* worldToScreen() const { return m_worldToScreen; }
    const float* worldToCamera() const { return m_worldToCamera; }
    // width() x height() depths, row after row; null until loaded.
    float* depths() { return m_depths.get(); }

  private:
    bool readHeader();
    bool readDepthArray();

    uint32_t m_magic = magicNumber;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    float m_worldToScreen[16] = {};
    float m_worldToCamera[16] = {};
    std::string m_name;
    std::istream* m_stream = nullptr;
    std::unique_ptr<float[]> m_depths;
    bool m_ownsStream = false;
    bool m_swapped = false;
    bool m_notLoaded = true;
    bool m_failed = false;
};

} // namespace ZFile

#endif
