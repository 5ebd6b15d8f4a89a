/*
 * Answers the reading calls of the MP4 library from a box tree held in memory. A handle is an
 * MP4File created by MP4Read and destroyed by MP4Close, and the getters turn track numbers or
 * property paths into tree lookups. Property getters cut the path at its last dot, find the atom
 * and read fixed offsets for the few properties known here. Returned strings belong to the file
 * object, while returned byte blocks are separate copies for the caller to free.
 */
#include <mp4v2/mp4v2.h>

#include "BoxTree.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string>

namespace {

MP4LogLevel logLevel = MP4_LOG_NONE;

struct MP4File
{
    MP4Boxes::BoxTree tree;
    // A list never moves its elements when it grows, so pointers from earlier answers stay valid.
    std::list<std::string> texts; // answers of the string getters, kept until close
};

// A null handle stays null, which the getters test for.
MP4File* fileOf(MP4FileHandle handle) { return static_cast<MP4File*>(handle); }

// Being noreturn, it lets callers with a return type end without a return statement.
[[noreturn]] void unsupported(const char* call)
{
    throw std::runtime_error(std::string(call) + ": writing MP4 files is unsupported");
}

std::string trakPath(size_t index) { return "moov.trak[" + std::to_string(index) + "]"; }

// The id in the track header of the index-th track: after the version and
// flags and the two times (32 or 64 bits each).
MP4TrackId trackIdAt(const MP4Boxes::BoxTree& tree, size_t index)
{
    const MP4Boxes::Box* tkhd = tree.find(trakPath(index) + ".tkhd");
    uint64_t version = 0, id = 0;
    // Version 1 stores 64-bit times, so the id is at 4 + 8 + 8 = 20; otherwise it is at 4 + 4 + 4
    // = 12.
    if (!tkhd || !tree.readUnsigned(*tkhd, 0, 1, version) || !tree.readUnsigned(*tkhd, version == 1 ? 20 : 12, 4, id))
        return MP4_INVALID_TRACK_ID;
    return MP4TrackId(id);
}

// Splits "atom.path.property" at its last dot.
bool splitProperty(const char* name, std::string& atom, std::string& property)
{
    if (!name) return false;
    const std::string path = name;
    // "moov.colr.matrixIndex" gives the atom "moov.colr" and the property "matrixIndex". A name
    // without a dot has no atom part and is refused.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    atom = path.substr(0, dot);
    property = path.substr(dot + 1);
    return true;
}

// Also covers a null file, so a caller that gets an atom back may use file->tree without another
// test.
const MP4Boxes::Box* propertyAtom(MP4File* file, const char* name, std::string& property)
{
    std::string atom;
    if (!file || !splitProperty(name, atom, property)) return nullptr;
    return file->tree.find(atom);
}

// The colour atom's parameter type, when it is one that carries three codes.
bool hasColourCodes(const MP4Boxes::BoxTree& tree, const MP4Boxes::Box& colr)
{
    // The type decides how the rest of the payload is read: "prof", for one, is followed by a
    // profile instead of codes.
    std::string type;
    return tree.readText(colr, 0, 4, type) && (type == "nclc" || type == "nclx");
}

} // namespace

void MP4LogSetLevel(MP4LogLevel level) { logLevel = level; }
MP4LogLevel MP4LogGetLevel() { return logLevel; }

MP4FileHandle MP4Read(const char* fileName)
{
    if (!fileName) return MP4_INVALID_FILE_HANDLE;
    auto* file = new MP4File;
    if (!file->tree.read(fileName))
    {
        delete file;
        return MP4_INVALID_FILE_HANDLE;
    }
    return file;
}

MP4FileHandle MP4Modify(const char*, uint32_t) { unsupported("MP4Modify"); }

void MP4Close(MP4FileHandle file, uint32_t) { delete fileOf(file); }

// The index counts only tracks that pass the type filter: with a 'soun' track followed by a 'vide'
// track, index 0 and type "vide" give the id of the second.
MP4TrackId MP4FindTrackId(MP4FileHandle handle, uint16_t index, const char* type, uint8_t)
{
    MP4File* file = fileOf(handle);
    if (!file) return MP4_INVALID_TRACK_ID;
    uint16_t seen = 0;
    for (size_t i = 0; file->tree.find(trakPath(i)); ++i)
    {
        std::string handler;
        const MP4Boxes::Box* hdlr = file->tree.find(trakPath(i) + ".mdia.hdlr");
        // A null type accepts each track, even one without a 'hdlr'.
        if (type && !(hdlr && file->tree.readText(*hdlr, 8, 4, handler) && handler == type)) continue;
        if (seen++ == index) return trackIdAt(file->tree, i);
    }
    return MP4_INVALID_TRACK_ID;
}

const char* MP4GetTrackMediaDataName(MP4FileHandle handle, MP4TrackId trackId)
{
    MP4File* file = fileOf(handle);
    // The invalid id is refused at once because trackIdAt returns the same value for an unreadable
    // header, and such a track would otherwise match.
    if (!file || trackId == MP4_INVALID_TRACK_ID) return nullptr;
    for (size_t i = 0; file->tree.find(trakPath(i)); ++i)
    {
        if (trackIdAt(file->tree, i) != trackId) continue;
        const MP4Boxes::Box* stsd = file->tree.find(trakPath(i) + ".mdia.minf.stbl.stsd");
        if (!stsd || stsd->children.empty()) return nullptr;
        // Kept in the file's list so that the pointer lasts until MP4Close; repeated calls add
        // further copies.
        file->texts.push_back(stsd->children.front().type);
        return file->texts.back().c_str();
    }
    return nullptr;
}

bool MP4HaveAtom(MP4FileHandle handle, const char* atomName)
{
    MP4File* file = fileOf(handle);
    return file && atomName && file->tree.find(atomName);
}

bool MP4GetIntegerProperty(MP4FileHandle handle, const char* propName, uint64_t* retval)
{
    MP4File* file = fileOf(handle);
    std::string property;
    const MP4Boxes::Box* atom = propertyAtom(file, propName, property);
    if (!atom || !retval) return false;
    const MP4Boxes::BoxTree& tree = file->tree;
    // The codes follow the four-byte type as 16-bit values at 4, 6 and 8. A colour atom without
    // codes falls through to false.
    if (atom->type == "colr" && hasColourCodes(tree, *atom))
    {
        if (property == "primariesIndex") return tree.readUnsigned(*atom, 4, 2, *retval);
        if (property == "transferFunctionIndex") return tree.readUnsigned(*atom, 6, 2, *retval);
        if (property == "matrixIndex") return tree.readUnsigned(*atom, 8, 2, *retval);
    }
    // ACLR: its own type again, a version word, then the range.
    if (atom->type == "ACLR" && property == "range") return tree.readUnsigned(*atom, 8, 4, *retval);
    // On false, *retval keeps its former value.
    return false;
}

bool MP4GetStringProperty(MP4FileHandle handle, const char* propName, const char** retvalue)
{
    MP4File* file = fileOf(handle);
    std::string property, text;
    const MP4Boxes::Box* atom = propertyAtom(file, propName, property);
    if (!atom || !retvalue) return false;
    const MP4Boxes::BoxTree& tree = file->tree;
    bool found = false;
    if (atom->type == "colr" && property == "colorParameterType") found = tree.readText(*atom, 0, 4, text);
    // name: text length, language code, then the text.
    uint64_t length = 0;
    // The length comes from the file, so readText checks it against the atom: a 10-byte payload
    // has room for 6 bytes of text, and a stored length of 7 makes the call fail.
    if (atom->type == "name" && property == "name" && tree.readUnsigned(*atom, 0, 2, length))
        found = tree.readText(*atom, 4, size_t(length), text);
    if (!found) return false;
    file->texts.push_back(text);
    *retvalue = file->texts.back().c_str();
    return true;
}

bool MP4GetBytesProperty(MP4FileHandle handle, const char* propName, uint8_t** ppValue, uint32_t* pValueSize)
{
    MP4File* file = fileOf(handle);
    std::string property, type;
    const MP4Boxes::Box* atom = propertyAtom(file, propName, property);
    if (!atom || !ppValue || !pValueSize) return false;
    if (atom->type != "colr" || property != "iccProfile" || !file->tree.readText(*atom, 0, 4, type) || type != "prof")
        return false;
    // Cannot wrap, because reading the type above proved that the payload has at least 4 bytes.
    const size_t size = atom->size - 4;
    // malloc(0) may return null, which would look like a failure, so an empty profile still asks
    // for one byte.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) return false;
    std::memcpy(copy, file->tree.bytes().data() + atom->payload + 4, size);
    *ppValue = copy;
    *pValueSize = uint32_t(size);
    return true;
}

// Pairs with the malloc in MP4GetBytesProperty, so the two must change together.
void MP4Free(void* p) { std::free(p); }

bool MP4SetStringProperty(MP4FileHandle, const char*, const char*) { unsupported("MP4SetStringProperty"); }

bool MP4AddColr(MP4FileHandle, MP4TrackId, uint16_t, uint16_t, uint16_t) { unsupported("MP4AddColr"); }
