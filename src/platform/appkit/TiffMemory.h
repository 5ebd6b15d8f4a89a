#ifndef APPKIT_TIFFMEMORY_H
#define APPKIT_TIFFMEMORY_H

#include <tiffio.h>

#include <cstdint>
#include <vector>

// libtiff over bytes in memory: read from a block, or written into a vector
// that grows. libtiff's messages are dropped (the caller sees a failed call).
class TiffMemory
{
  public:
    TiffMemory(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    explicit TiffMemory(std::vector<uint8_t>& out) : m_out(&out) {}
    ~TiffMemory();
    TiffMemory(const TiffMemory&) = delete;
    TiffMemory& operator=(const TiffMemory&) = delete;

    // Null when libtiff refuses the header.
    TIFF* open();

  private:
    static tmsize_t read(thandle_t handle, void* buffer, tmsize_t count);
    static tmsize_t write(thandle_t handle, void* buffer, tmsize_t count);
    static toff_t seek(thandle_t handle, toff_t offset, int whence);
    static int close(thandle_t);
    static toff_t size(thandle_t handle);

    size_t length() const { return m_out ? m_out->size() : m_size; }

    const uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
    std::vector<uint8_t>* m_out = nullptr;
    size_t m_position = 0;
    TIFF* m_tiff = nullptr;
};

#endif
