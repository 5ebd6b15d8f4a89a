#ifndef ZOLIMG_IMAGE_H
#define ZOLIMG_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZolImg {

// A plain image record: width x height pixels of T, row by row, row 0 being
// the bottom row of the picture. The pixels are either the image's own
// (made by the constructor with a size) or a view of someone else's memory.
template <typename T>
struct Image
{
    int64_t width = 0;
    int64_t height = 0;
    int32_t dataWindow[4] = {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1};
    int32_t displayWindow[4] = {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1};
    T* pixels = nullptr;
    int64_t pixelCount = 0;
    bool empty = true;

    Image() = default;
    // An image of its own pixels (value-initialised).
    Image(int64_t w, int64_t h) : Image(w, h, nullptr)
    {
        if (!empty)
        {
            m_storage.resize(size_t(pixelCount));
            pixels = m_storage.data();
        }
    }
    // A view of `data` (width * height pixels that stay the caller's).
    Image(int64_t w, int64_t h, T* data) : width(w), height(h), pixels(data)
    {
        if (w > 0 && h > 0)
        {
            pixelCount = w * h;
            empty = false;
            dataWindow[0] = dataWindow[1] = displayWindow[0] = displayWindow[1] = 0;
            dataWindow[2] = displayWindow[2] = int32_t(w - 1);
            dataWindow[3] = displayWindow[3] = int32_t(h - 1);
        }
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    T& at(int64_t x, int64_t y) { return pixels[y * width + x]; }
    const T& at(int64_t x, int64_t y) const { return pixels[y * width + x]; }

  private:
    std::vector<T> m_storage;
};

} // namespace ZolImg

#endif
