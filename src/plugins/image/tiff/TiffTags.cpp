#include "TiffTags.h"

#include <ZolFB/ColorSpace.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ZolFB {
namespace Tiff {

namespace {

// The EXIF 2.2 fields that are named "EXIF/" when they come from an EXIF directory.
const uint32_t exifTags[] = {
    33434, 33437, 34850, 34852, 34855, 34856, 36864, 36867, 36868, 37121, 37122, 37377, 37378, 37379,
    37380, 37381, 37382, 37383, 37384, 37385, 37386, 37396, 37500, 37510, 37520, 37521, 37522, 40960,
    40962, 40963, 40964, 41483, 41484, 41486, 41487, 41488, 41492, 41493, 41495, 41728, 41729, 41730,
    41985, 41986, 41987, 41988, 41989, 41990, 41991, 41992, 41993, 41994, 41995, 41996, 42016};

// Fields the description and the reader give in their own way (size, layout,
// compression, resolution, software, sub-directories, colour), or not at all.
const uint32_t ownTags[] = {256, 257, 258, 259, 262, 277, 282, 283, 284, 296, 297, 305, 330, 530, 34675,
                            40961, 40962, 40963};

bool listed(const uint32_t* begin, const uint32_t* end, uint32_t tag) { return std::find(begin, end, tag) != end; }

// The directory keeps the positions as float, whatever their field's set type says.
bool floatInDirectory(uint32_t tag) { return tag == TIFFTAG_XPOSITION || tag == TIFFTAG_YPOSITION; }

// A text field: libtiff keeps it NUL-terminated; with a count, at most that many bytes.
void setTextAttribute(TIFF* tif, const TIFFField* field, const std::string& name, FrameBuffer& fb)
{
    const uint32_t tag = TIFFFieldTag(field);
    char* text = nullptr;
    size_t length = 0;
    if (!TIFFFieldPassCount(field))
    {
        if (!TIFFGetField(tif, tag, &text) || !text) return;
        length = std::strlen(text);
    }
    else if (TIFFFieldSetGetCountSize(field) == 2)
    {
        uint16_t count = 0;
        if (!TIFFGetField(tif, tag, &count, &text) || !text) return;
        length = strnlen(text, count);
    }
    else
    {
        uint32_t count = 0;
        if (!TIFFGetField(tif, tag, &count, &text) || !text) return;
        length = strnlen(text, count);
    }
    fb.attribute<std::string>(name)->setValue(std::string(text, length));
}

// A field of one value: integers as int, rationals and floats as float.
void setValueAttribute(TIFF* tif, const TIFFField* field, const std::string& name, FrameBuffer& fb)
{
    const uint32_t tag = TIFFFieldTag(field);
    const int size = TIFFFieldSetGetSize(field);
    switch (TIFFFieldDataType(field))
    {
    case TIFF_SHORT:
    case TIFF_LONG:
        if (size == 2)
        {
            uint16_t value = 0;
            if (TIFFGetField(tif, tag, &value)) fb.newAttribute<int>(name, value);
        }
        else if (size == 4)
        {
            uint32_t value = 0;
            if (TIFFGetField(tif, tag, &value)) fb.newAttribute<int>(name, int(value));
        }
        break;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT:
        if (size == 8 && !floatInDirectory(tag))
        {
            double value = 0;
            if (TIFFGetField(tif, tag, &value)) fb.newAttribute<float>(name, float(value));
        }
        else if (size == 4 || floatInDirectory(tag))
        {
            float value = 0;
            if (TIFFGetField(tif, tag, &value)) fb.newAttribute<float>(name, value);
        }
        break;
    default: break;
    }
}

void setFieldAttributes(TIFF* tif, FrameBuffer& fb, bool hasExif)
{
    for (uint32_t tag : directoryTags(tif))
    {
        if (listed(std::begin(ownTags), std::end(ownTags), tag)) continue;
        const TIFFField* field = TIFFFieldWithTag(tif, tag);
        if (!field) continue;
        const bool text = TIFFFieldDataType(field) == TIFF_ASCII;
        // Lists (of a variable or a fixed count) have no attribute of their own;
        // only text comes whatever its count.
        if (!text && (TIFFFieldReadCount(field) != 1 || TIFFFieldPassCount(field))) continue;
        const bool exifName = hasExif && listed(std::begin(exifTags), std::end(exifTags), tag);
        const std::string name = std::string(exifName ? "EXIF/" : "TIFF/") + TIFFFieldName(field);
        if (text) setTextAttribute(tif, field, name, fb);
        else setValueAttribute(tif, field, name, fb);
    }
}

void setExifColorSpace(uint16_t space, bool hasProfile, FrameBuffer& fb)
{
    switch (space)
    {
    case 1:
        fb.attribute<std::string>("EXIF/ColorSpace")->setValue("1 (sRGB)");
        if (hasProfile) return;
        fb.setPrimaryColorSpace(ColorSpace::Rec709());
        fb.setTransferFunction(ColorSpace::sRGB());
        return;
    case 2:
        fb.attribute<std::string>("EXIF/ColorSpace")->setValue("2 (Adobe RGB)");
        if (hasProfile) return;
        fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
        fb.attribute<std::string>(ColorSpace::ICCProfileDescription())->setValue("Adobe RGB");
        return;
    default:
        fb.attribute<std::string>("EXIF/ColorSpace")->setValue(std::to_string(space) + " (Uncalibrated)");
        fb.setPrimaryColorSpace(ColorSpace::Generic());
    }
}

const char* const unitNames[] = {"None", "Inch", "Centimeter"};

// An unsigned number of `bytes` bytes stored in either byte order.
uint64_t fileOrder(const unsigned char* p, int bytes, bool bigEndian)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
    return value;
}

// Directory entries this reader lists at most (classic TIFF's count is 16 bits).
const uint64_t maxDirectoryEntries = 65535;

// The value of a directory's SHORT entry as the file holds it: libtiff drops
// values it does not know (a resolution unit of 5) that the host still shows.
bool fileShort(TIFF* tif, uint16_t tag, uint16_t& value)
{
    for (const DirectoryEntry& e : directoryEntries(tif))
        if (e.tag == tag && e.type == TIFF_SHORT)
        {
            value = e.firstShort;
            return true;
        }
    return false;
}

} // namespace

std::vector<DirectoryEntry> directoryEntries(TIFF* tif)
{
    const thandle_t file = TIFFClientdata(tif);
    const TIFFReadWriteProc read = TIFFGetReadProc(tif);
    const TIFFSeekProc seek = TIFFGetSeekProc(tif);
    const bool big = TIFFIsBigTIFF(tif);
    const bool bigEndian = TIFFIsBigEndian(tif);
    const toff_t offset = TIFFCurrentDirOffset(tif);
    if (seek(file, offset, SEEK_SET) != offset) return {};
    unsigned char countBytes[8];
    const int countSize = big ? 8 : 2;
    if (read(file, countBytes, countSize) != countSize) return {};
    const uint64_t count = std::min(fileOrder(countBytes, countSize, bigEndian), maxDirectoryEntries);
    // tag (2 bytes), type (2), count (4 or 8), value or offset (4 or 8)
    const size_t entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    std::vector<unsigned char> bytes(count * entrySize);
    const tmsize_t got = bytes.empty() ? 0 : read(file, bytes.data(), tmsize_t(bytes.size()));
    std::vector<DirectoryEntry> entries;
    for (size_t i = 0; got > 0 && (i + 1) * entrySize <= size_t(got); ++i)
    {
        const unsigned char* entry = &bytes[i * entrySize];
        DirectoryEntry e;
        e.tag = uint16_t(fileOrder(entry, 2, bigEndian));
        e.type = uint16_t(fileOrder(entry + 2, 2, bigEndian));
        e.firstShort = uint16_t(fileOrder(entry + valueAt, 2, bigEndian));
        entries.push_back(e);
    }
    return entries;
}

std::vector<uint32_t> directoryTags(TIFF* tif)
{
    std::vector<uint32_t> tags;
    for (const DirectoryEntry& e : directoryEntries(tif)) tags.push_back(e.tag);
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

float setResolutionAttributes(TIFF* tif, FrameBuffer& fb, bool setAspect)
{
    float x = 0, y = 0;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) return 1.0f;
    uint16_t unit = 0;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) || fileShort(tif, TIFFTAG_RESOLUTIONUNIT, unit))
        fb.newAttribute("TIFF/ResolutionUnit", unit >= 1 && unit <= 3 ? std::string(unitNames[unit - 1])
                                                                         : "Unknown (" + std::to_string(unit) + ")");
    // A ratio that is no number or not above 0 (a damaged tag) is no aspect either.
    const float ratio = x == 0 ? 1.0f : y / x;
    const float aspect = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0f;
    if (setAspect) fb.setPixelAspectRatio(aspect);
    fb.newAttribute<float>("TIFF/XResolution", x);
    fb.newAttribute<float>("TIFF/YResolution", y);
    return aspect;
}

void setTagAttributes(TIFF* tif, FrameBuffer& fb)
{
    uint32_t profileSize = 0;
    void* profile = nullptr;
    const bool hasProfile = TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize;
    if (hasProfile)
    {
        fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
        fb.setTransferFunction(ColorSpace::ICCProfile());
        fb.setICCprofile(profile, profileSize);
    }

    bool hasExif = false;
    toff_t exifOffset = 0;
    if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset))
    {
        const tdir_t main = TIFFCurrentDirectory(tif);
        hasExif = TIFFReadEXIFDirectory(tif, exifOffset) != 0;
        // A directory libtiff cannot read leaves none current: back to the image's.
        if (!hasExif && !TIFFSetDirectory(tif, main)) return;
    }
    uint16_t space = 0;
    if (hasExif && TIFFGetField(tif, EXIFTAG_COLORSPACE, &space)) setExifColorSpace(space, hasProfile, fb);
    setFieldAttributes(tif, fb, hasExif);
}

} // namespace Tiff
} // namespace ZolFB
