#ifndef FFMPEG_MP4V2UTILS_H
#define FFMPEG_MP4V2UTILS_H

#include <ZolPlugin/Export.h>
#include <cstdint>
#include <string>

// The MP4 file library's calls for the atoms of a track's sample entry: the
// colour atom ('colr'), the DNx range atom ('ACLR') and the timecode name
// ('name'). Handles are the library's file handles; `index` is the track's
// place in the file, from 0.
namespace mp4v2Utils {

ZOL_PLUGIN_EXPORT bool readFile(std::string path, void*& handle);
ZOL_PLUGIN_EXPORT bool modifyFile(std::string path, void*& handle);
ZOL_PLUGIN_EXPORT bool closeFile(void*& handle);
ZOL_PLUGIN_EXPORT bool getFOURCC(void* handle, int index, std::string& fourcc);
ZOL_PLUGIN_EXPORT bool assembleAtomName(void* handle, int index, std::string leaf, std::string& path);
ZOL_PLUGIN_EXPORT bool getColrType(void* handle, int index, std::string& type);
ZOL_PLUGIN_EXPORT bool getNCLCValues(void* handle, int index, uint64_t& primaries, uint64_t& transfer, uint64_t& matrix);
// `data` is a copy the caller releases with std::free.
ZOL_PLUGIN_EXPORT bool getPROFValues(void* handle, int index, unsigned char*& data, unsigned int& size);
ZOL_PLUGIN_EXPORT bool addColrAtom(void* handle, int index, uint64_t primaries, uint64_t transfer, uint64_t matrix);
ZOL_PLUGIN_EXPORT bool getAVdnRange(void* handle, int index, uint64_t& range);
ZOL_PLUGIN_EXPORT bool getTmcdName(void* handle, int index, std::string& name);
ZOL_PLUGIN_EXPORT bool setTmcdName(void* handle, int index, std::string name);

} // namespace mp4v2Utils

#endif
