#include "FaceOpenings.h"

#include <mutex>

namespace {

std::mutex guard;
std::vector<FaceOpening> openings;

void record(FT_Library library, bool fromMemory)
{
    std::lock_guard<std::mutex> lock(guard);
    openings.push_back({library, fromMemory});
}

} // namespace

std::vector<FaceOpening> faceOpenings()
{
    std::lock_guard<std::mutex> lock(guard);
    return openings;
}

size_t faceOpeningCount() { return faceOpenings().size(); }

extern "C" {

FT_Error __real_FT_New_Face(FT_Library, const char*, FT_Long, FT_Face*);
FT_Error __real_FT_New_Memory_Face(FT_Library, const FT_Byte*, FT_Long, FT_Long, FT_Face*);

FT_Error __wrap_FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    record(library, false);
    return __real_FT_New_Face(library, path, index, face);
}

FT_Error __wrap_FT_New_Memory_Face(FT_Library library, const FT_Byte* data, FT_Long size, FT_Long index,
                                   FT_Face* face)
{
    record(library, true);
    return __real_FT_New_Memory_Face(library, data, size, index, face);
}

// A thread's FreeType library lives until the process ends, by design (fonts
// made on a thread keep using it after the thread is gone); the threads of
// these tests end before the leak check.
const char* __lsan_default_suppressions() { return "leak:FTLibrary::Instance\n"; }

}
