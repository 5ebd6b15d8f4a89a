/*
 * Splits a stub file into its comma-separated fields, checking the version at its start character
 * by character so that a wrong file is refused early.
 */
#include "StubFile.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace ZolFB {
namespace MRay {

namespace {

constexpr size_t leastFields = 8;

// Whether `c` may stand at `position` of the version that opens a stub file ("ray3.4").
bool versionCharacterFits(size_t position, int c)
{
    switch (position)
    {
    case 0: return c == 'r';
    case 1: return c == 'a';
    case 2: return c == 'y';
    case 3:
    case 5: return std::isdigit(c) != 0;
    case 4: return c == '.';
    default: return true;
    }
}

} // namespace

StubFields readStubFields(const std::string& path)
{
    // Closes the file on return and on each throw below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) ZolExc::throwWith<Exception>("No file");
    // Starts with one empty field, so back() is valid from the first character and seven commas
    // make eight fields.
    StubFields fields(1);
    int c;
    for (size_t position = 0; (c = std::fgetc(file.get())) != EOF && c != '\0'; ++position)
    {
        if (!versionCharacterFits(position, c)) ZolExc::throwWith<Exception>("Not an mray stub file");
        // "ray3.4,640,480" gives "ray3.4", "640" and "480"; line breaks stay in their field.
        if (c == ',') fields.emplace_back();
        else fields.back() += char(c);
    }
    // Also catches a file that ends inside the version, such as "ray", which passes the character
    // checks.
    if (fields.size() < leastFields) ZolExc::throwWith<Exception>("Not an mray sub file");
    return fields;
}

} // namespace MRay
} // namespace ZolFB
