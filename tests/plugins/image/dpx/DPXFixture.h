/*
 * Builds a DPX file in memory and writes it out for the reader to load. The constructor sets a
 * valid one-element header, tests then change fields and append pixel bytes, and write() puts both
 * on disk. Set bigEndian before appending words, because word() swaps on entry while write() swaps
 * just a copy of the header.
 */
#ifndef ZOL_TEST_DPXFIXTURE_H
#define ZOL_TEST_DPXFIXTURE_H

#include <DPX/DPXHeader.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// A small DPX file made in the test: a header with every optional field
// undefined, one RGB element of the given layout, and the pixel bytes.
struct DPXFixture
{
    ZolFB::DPX::DPXHeader header;
    std::vector<unsigned char> data;
    bool bigEndian = false;

    DPXFixture(uint32_t width, uint32_t height, uint8_t bitSize, uint16_t packing = 1, uint8_t descriptor = 50)
    {
        std::memset(&header, 0xFF, sizeof header);
        // Zeros leave the text fields here empty, where 0xFF would fill them with characters.
        std::memset(&header, 0, 768);
        std::memset(&header.image, 0, sizeof header.image);
        header.magic = ZolFB::DPX::DPXHeader::magicNumber;
        header.imageOffset = 2048;
        std::strcpy(header.version, "V2.0");
        header.userSize = 0;
        header.image.elementCount = 1;
        header.image.pixelsPerLine = width;
        header.image.linesPerElement = height;
        element(0, bitSize, packing, descriptor);
    }

    ZolFB::DPX::DPXImageElement& element(int i, uint8_t bitSize, uint16_t packing = 1, uint8_t descriptor = 50)
    {
        ZolFB::DPX::DPXImageElement& e = header.image.element[i];
        e.bitSize = bitSize;
        e.packing = packing;
        e.descriptor = descriptor;
        // Elements share this offset until the caller moves one.
        e.dataOffset = 2048;
        return e;
    }

    // The 10-bit words of `samples` (three per pixel), in the file's byte order.
    void words10(const std::vector<unsigned>& samples)
    {
        // Samples must stay below 1024 or they spill into their neighbour: 1023, 512, 0 gives
        // 0xFFE00000. One or two left-over samples are dropped.
        for (size_t i = 0; i + 2 < samples.size(); i += 3)
            word(samples[i] << 22 | samples[i + 1] << 12 | samples[i + 2] << 2);
    }

    void word(uint32_t w)
    {
        if (bigEndian) w = __builtin_bswap32(w);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&w);
        data.insert(data.end(), p, p + 4);
    }

    void write(const std::string& path) const
    {
        ZolFB::DPX::DPXHeader out = header;
        if (bigEndian) out.swap();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(&out), sizeof out);
        file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
};

#endif
