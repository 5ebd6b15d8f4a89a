#ifndef MP4V2_MP4V2_H
#define MP4V2_MP4V2_H

#include <cstdint>

// The MP4 file library's calls as the movie reader uses them. Files are read
// only: the writing calls throw std::runtime_error ("... is unsupported").
//
// Atoms and properties are named by paths such as
// "moov.trak[0].mdia.minf.stbl.stsd.avc1.colr.colorParameterType": atom types
// joined by '.', "[i]" picking the i-th (from 0) child of that type, and a
// property name last.

using MP4FileHandle = void*;
using MP4TrackId = uint32_t;

constexpr MP4FileHandle MP4_INVALID_FILE_HANDLE = nullptr;
constexpr MP4TrackId MP4_INVALID_TRACK_ID = 0;

enum MP4LogLevel
{
    MP4_LOG_NONE = 0,
    MP4_LOG_ERROR = 1,
    MP4_LOG_WARNING = 2,
    MP4_LOG_INFO = 3
};

// The library prints nothing at any level; the level is kept for the caller.
void MP4LogSetLevel(MP4LogLevel level);
MP4LogLevel MP4LogGetLevel();

// Opens and indexes the file; MP4_INVALID_FILE_HANDLE when it cannot be read
// or holds no valid 'moov' atom.
MP4FileHandle MP4Read(const char* fileName);
MP4FileHandle MP4Modify(const char* fileName, uint32_t flags = 0);
void MP4Close(MP4FileHandle file, uint32_t flags = 0);

// The id (from 'tkhd') of the index-th track in file order (any type when
// `type` is null); MP4_INVALID_TRACK_ID when there is none.
MP4TrackId MP4FindTrackId(MP4FileHandle file, uint16_t index, const char* type = nullptr, uint8_t subType = 0);
// The four-character type of the track's first sample entry, or null.
const char* MP4GetTrackMediaDataName(MP4FileHandle file, MP4TrackId trackId);

bool MP4HaveAtom(MP4FileHandle file, const char* atomName);
bool MP4GetIntegerProperty(MP4FileHandle file, const char* propName, uint64_t* retval);
// The text stays valid until the file is closed.
bool MP4GetStringProperty(MP4FileHandle file, const char* propName, const char** retvalue);
// Hands over a copy to release with MP4Free.
bool MP4GetBytesProperty(MP4FileHandle file, const char* propName, uint8_t** ppValue, uint32_t* pValueSize);
void MP4Free(void* p);

bool MP4SetStringProperty(MP4FileHandle file, const char* propName, const char* value);
bool MP4AddColr(MP4FileHandle file, MP4TrackId refTrackId, uint16_t primary, uint16_t transfer, uint16_t matrix);

#endif
