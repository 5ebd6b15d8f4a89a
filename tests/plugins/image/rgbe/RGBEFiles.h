#ifndef ZOL_TEST_RGBEFILES_H
#define ZOL_TEST_RGBEFILES_H

#include <ZolTest/LoadedImagePlugin.h>

#include <string>
#include <vector>

// fmt_rgbe loaded as the host loads it.
struct RGBEPlugin : ZolTest::LoadedImagePlugin
{
    RGBEPlugin() : LoadedImagePlugin("fmt_rgbe") {}
};

// A header and resolution line as the writers make them.
std::string rgbeHeader(int width, int height);

// The bytes of the file at `path`.
std::string fileBytes(const std::string& path);

#endif
