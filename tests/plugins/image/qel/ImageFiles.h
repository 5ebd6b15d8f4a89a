#ifndef QELIMAGE_TEST_IMAGEFILES_H
#define QELIMAGE_TEST_IMAGEFILES_H

// Image objects written with the typed-property library directly, apart from
// the plug-in's writer: any shape, any form (binary, text, gzip), and the
// damaged variants a writer of frame buffers never makes.

#include <Qel/Format.h>
#include <Qel/Writer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QelImageTest {

// A property: its values as machine-order bytes.
struct Value
{
    std::string name;
    Qel::DataType type = Qel::Int;
    std::uint32_t elements = 1;
    unsigned width = 1;
    std::string bytes;
    std::string interpretation;
};

template <typename T>
std::string bytesOf(std::initializer_list<T> values)
{
    std::string bytes;
    for (T v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

// Strings are given as their texts and written as ids.
Value strings(const std::string& name, const std::vector<std::string>& texts);
Value ints(const std::string& name, std::initializer_list<std::int32_t> values);
Value single(const std::string& name, float value);

struct Component
{
    std::string name;
    std::string interpretation;
    std::vector<Value> values;
};

struct Object
{
    std::string name = "image0";
    std::string protocol = "image";
    std::vector<Component> components;
};

// The components of a plane of `width` x `height` 8-bit pixels of `channels`
// (one letter each), pixel values counting up from `first`.
Component bytePlane(const std::string& channels, int width, int height, std::uint8_t first = 0);
// An image object with one such plane.
Object byteImage(const std::string& channels, int width, int height);

// Finds a value of a component by name (for the damaged variants).
Value& valueOf(Object& object, const std::string& component, const std::string& name);

void writeObjects(const std::string& path, Qel::Writer::FileType type, const std::vector<Object>& objects);
// The text form, written here: the library's text writer leaves component
// interpretations out, and image components are known by them. Int, Float,
// String and Byte values of width 1.
void writeText(const std::string& path, const std::vector<Object>& objects);

} // namespace QelImageTest

#endif
