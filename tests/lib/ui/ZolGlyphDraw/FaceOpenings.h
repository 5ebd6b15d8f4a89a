#ifndef ZOLGLYPHDRAW_TEST_FACEOPENINGS_H
#define ZOLGLYPHDRAW_TEST_FACEOPENINGS_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

// Every FreeType face FTGL opened in this program, in order, with the FreeType
// library it was opened with. The test program is linked with
// --wrap=FT_New_Face,--wrap=FT_New_Memory_Face, so FTGL's calls pass through
// here on their way to FreeType.
struct FaceOpening
{
    FT_Library library;
    bool fromMemory;
};

std::vector<FaceOpening> faceOpenings();
size_t faceOpeningCount();

#endif
