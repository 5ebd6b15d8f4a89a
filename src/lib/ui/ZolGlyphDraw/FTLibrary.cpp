// FTGL's FreeType library, one per thread.
//
// FTGL keeps one process-wide FreeType library and a process-wide registry of
// open faces, neither of them guarded, so two threads opening fonts at once
// would race. This deliverable links FTGL statically and defines these members
// itself; the linker then takes them from here instead of from FTGL, and every
// face FTGL opens takes the calling thread's library. A thread's library is
// never freed: fonts made on a thread keep using its library after it ends.

#include "FreeTypeReady.h"
#include "ThreadKey.h"

#include <FTGL/ftgl.h>
#include <FTGL/FTLibrary.h>

#include <cstdio>
#include <iostream>
#include <new>

// The stream FTGL's archive prints its warnings to: our copy of the archive
// reads this instead of the C library's stderr, which code in a shared object
// cannot read directly (see CMakeLists.txt).
extern "C" {
__attribute__((visibility("hidden"))) FILE* ZolGlyphDraw_ftglStderr = stderr;
}

namespace {

pthread_key_t threadKey;
pthread_once_t threadInit = PTHREAD_ONCE_INIT;
bool haveKey = false;

void thread_once() { haveKey = ZolGlyphDraw::createThreadKey(threadKey, "FTLibrary::thread_once", __FILE__, __LINE__); }

} // namespace

FTLibrary& FTLibrary::Instance()
{
    pthread_once(&threadInit, thread_once);
    if (!haveKey)
    {
        // Without a key no thread gets a library: an instance that never
        // initialises, so no face is opened.
        static FTLibrary withoutLibrary;
        return withoutLibrary;
    }
    auto* instance = static_cast<FTLibrary*>(pthread_getspecific(threadKey));
    if (!instance)
    {
        instance = new FTLibrary;
        instance->Initialise();
        pthread_setspecific(threadKey, instance);
    }
    return *instance;
}

FTLibrary::FTLibrary() : library(nullptr), err(0), LegacyOpenGLStateHandling(-1) {}

FTLibrary::~FTLibrary()
{
    if (!library) return;
    FT_Done_FreeType(*library);
    delete library;
    library = nullptr;
}

bool FTLibrary::Initialise()
{
    if (library) return true;
    library = new FT_Library;
    err = FT_Init_FreeType(library);
    if (err == 0) return true;
    std::cout << "ERROR: FTLibrary::Initialise failed" << std::endl;
    delete library;
    library = nullptr;
    return false;
}

// FTGL's registry of open faces closes them when its one library goes at the
// end of the process. Here libraries are per thread and never go, and each
// face is closed by its own font, so the registry keeps nothing. The one
// instance exists from the start, so FTGL never makes one (which two threads
// could do at once).
class FTCleanup
{
  public:
    static FTCleanup* _instance;
    FTCleanup();
    void RegisterObject(FT_Face** face);
    void UnregisterObject(FT_Face** face);
};

namespace {
FTCleanup noRegistry;
}

FTCleanup* FTCleanup::_instance = &noRegistry;
FTCleanup::FTCleanup() {}
void FTCleanup::RegisterObject(FT_Face**) {}
void FTCleanup::UnregisterObject(FT_Face**) {}

namespace ZolGlyphDraw {

bool freeTypeReady() { return FTLibrary::Instance().GetLibrary() != nullptr; }

} // namespace ZolGlyphDraw
