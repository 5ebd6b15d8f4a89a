#ifndef ZOLTEST_VIDEO_READBACKCASES_H
#define ZOLTEST_VIDEO_READBACKCASES_H

#include <ZolGLF/GL.h>

#include <cstdint>
#include <string>
#include <vector>

// Objects cleared to a known colour and the bytes every read-back pixel must
// hold, for the asynchronous read-back with and without fences.
struct ReadBackCase
{
    std::string name;
    GLenum internalFormat;
    int width, height;
    float clear[4];
    std::vector<uint8_t> pixel;
};

const std::vector<ReadBackCase>& readBackCases();

// Clears a new object of the case to its colour, reads it back through
// initReadBack ... mapBuffer in the current context and checks every pixel
// and every state on the way (with gtest expectations).
void expectReadBack(const ReadBackCase& c);

#endif
