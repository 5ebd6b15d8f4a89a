#ifndef PYQEL_FLATTEN_H
#define PYQEL_FLATTEN_H

#include "PyQel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PyQel {

// Walks data given to Writer.propertyData (a number, bytes, a tuple or list
// nested to any depth, or an instance of the vector, quaternion and matrix
// classes) and converts each value into `values`, stopping at the first value
// beyond `expected`. Returns the count found (expected + 1 when there were
// more), or -1 with a Python error set. The position belongs to this call.
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::int32_t>& values);
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<float>& values);
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<double>& values);
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::uint16_t>& values);
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::uint8_t>& values);
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::string>& values);

// The name of the object's class, as Python code sees it.
std::string PyTypeName(PyObject* object);

} // namespace PyQel

#endif
