/*
 * Reads and edits a few sample description atoms of an MP4 or QuickTime file through the mp4v2
 * library. A handle comes from readFile() or modifyFile(), is passed to the queries and setters,
 * and ends with closeFile(). The queries turn a track index into an atom path that contains the
 * track's media data name, check that the atom exists, and then read its properties. They return
 * false when the atom is missing, leaving the caller's values as they were.
 */
#include "FFmpeg/Mp4v2Utils.h"

#include <mp4v2/mp4v2.h>

namespace mp4v2Utils {

namespace {

// The atom's path when it exists.
bool existingAtom(void* handle, int index, const std::string& leaf, std::string& path)
{
    return assembleAtomName(handle, index, leaf, path) && MP4HaveAtom(handle, path.c_str());
}

bool stringProperty(void* handle, const std::string& name, std::string& value)
{
    const char* text = nullptr;
    // The conditional covers the whole test, so a failed read or a null text gives an empty string
    // rather than the old value.
    value = MP4GetStringProperty(handle, name.c_str(), &text) && text ? text : "";
    return text != nullptr;
}

} // namespace

bool readFile(std::string path, void*& handle)
{
    // The log level belongs to the library, not to a handle, so it is set before the file is
    // opened to silence messages from the open itself.
    MP4LogSetLevel(MP4_LOG_NONE);
    handle = MP4Read(path.c_str());
    return handle != MP4_INVALID_FILE_HANDLE;
}

bool modifyFile(std::string path, void*& handle)
{
    MP4LogSetLevel(MP4_LOG_NONE);
    handle = MP4Modify(path.c_str(), 0);
    return handle != MP4_INVALID_FILE_HANDLE;
}

bool closeFile(void*& handle)
{
    MP4Close(handle, 0);
    // The caller's handle is reset through the reference, so it no longer holds the closed file's
    // pointer.
    handle = MP4_INVALID_FILE_HANDLE;
    return true;
}

bool getFOURCC(void* handle, int index, std::string& fourcc)
{
    // The index counts tracks from zero and is not the track ID stored in the file, hence the
    // lookup. It is narrowed to 16 bits, so it must lie between 0 and 65535.
    const MP4TrackId track = MP4FindTrackId(handle, uint16_t(index));
    const char* name = MP4GetTrackMediaDataName(handle, track);
    if (!name) return false;
    fourcc = name;
    return true;
}

bool assembleAtomName(void* handle, int index, std::string leaf, std::string& path)
{
    std::string fourcc;
    if (!getFOURCC(handle, index, fourcc)) return false;
    // For index 0, media data name "avc1" and leaf "colr" this gives
    // "moov.trak[0].mdia.minf.stbl.stsd.avc1.colr".
    path = "moov.trak[" + std::to_string(index) + "].mdia.minf.stbl.stsd." + fourcc + "." + leaf;
    return true;
}

bool getColrType(void* handle, int index, std::string& type)
{
    std::string path;
    if (!existingAtom(handle, index, "colr", path)) return false;
    stringProperty(handle, path + ".colorParameterType", type);
    return true;
}

// True means that the atom exists. A property it does not hold, as in a colr atom of another type,
// leaves its argument unchanged, so callers should initialise all three.
bool getNCLCValues(void* handle, int index, uint64_t& primaries, uint64_t& transfer, uint64_t& matrix)
{
    std::string path;
    if (!existingAtom(handle, index, "colr", path)) return false;
    MP4GetIntegerProperty(handle, (path + ".primariesIndex").c_str(), &primaries);
    MP4GetIntegerProperty(handle, (path + ".transferFunctionIndex").c_str(), &transfer);
    MP4GetIntegerProperty(handle, (path + ".matrixIndex").c_str(), &matrix);
    return true;
}

bool getPROFValues(void* handle, int index, unsigned char*& data, unsigned int& size)
{
    std::string path;
    if (!existingAtom(handle, index, "colr", path)) return false;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (MP4GetBytesProperty(handle, (path + ".iccProfile").c_str(), &bytes, &length))
    {
        // The library allocated this buffer for the caller, who must free it. Without a profile,
        // data and size keep their old values although the result is true.
        data = bytes;
        size = length;
    }
    return true;
}

bool addColrAtom(void* handle, int index, uint64_t primaries, uint64_t transfer, uint64_t matrix)
{
    // The values are cut to 16 bits, so each must be at most 65535.
    MP4AddColr(handle, MP4FindTrackId(handle, uint16_t(index)), uint16_t(primaries), uint16_t(transfer),
               uint16_t(matrix));
    return true;
}

bool getAVdnRange(void* handle, int index, uint64_t& range)
{
    std::string path;
    if (!existingAtom(handle, index, "ACLR", path)) return false;
    MP4GetIntegerProperty(handle, (path + ".range").c_str(), &range);
    return true;
}

bool getTmcdName(void* handle, int index, std::string& name)
{
    std::string path;
    if (!existingAtom(handle, index, "name", path)) return false;
    stringProperty(handle, path + ".name", name);
    return true;
}

// Changes an existing name atom only and creates none. The handle must come from modifyFile() for
// the change to reach the file.
bool setTmcdName(void* handle, int index, std::string name)
{
    std::string path;
    if (!existingAtom(handle, index, "name", path)) return false;
    MP4SetStringProperty(handle, (path + ".name").c_str(), name.c_str());
    return true;
}

} // namespace mp4v2Utils
