#ifndef ZOL_TEST_RLAFILES_H
#define ZOL_TEST_RLAFILES_H

#include <ZolTest/LoadedImagePlugin.h>

#include <string>

// Writes the RLA file `name` into `folder` with python's `struct` and returns
// its path. `spec` is a python dict with the keys
// window and active ((left, right, bottom, top)), channels ((colour,
// matte, auxiliary)), bits, revision, program (bytes), info (the bytes of
// a render-information record), rows (per scan line, bottom first, the
// list of its channel records' bytes), cut (the length to keep), counts
// (per scan line, byte counts to write instead of the records' lengths)
// and offsets (the table to write instead of the real one). The records
// may use lit8(values), lit16(values), run8(count, value) and f32(values)
// (little-endian floats).
std::string writeRLA(const std::string& folder, const std::string& name, const std::string& spec);

// fmt_rla loaded as the host loads it.
struct RLAPlugin : ZolTest::LoadedImagePlugin
{
    RLAPlugin() : LoadedImagePlugin("fmt_rla") {}

    // writeRLA into the plug-in's folder.
    std::string rla(const std::string& name, const std::string& spec) const { return writeRLA(dir.path(), name, spec); }
};

#endif
