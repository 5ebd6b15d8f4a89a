#ifndef PYQEL_PYQEL_H
#define PYQEL_PYQEL_H

// What the parts of the Python module share: the error type, the five types,
// and the wrappers that keep C++ exceptions out of the interpreter.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <Qel/Reader.h>

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

namespace PyQel {

// qel.Error; set when the module is created.
extern PyObject* Error;

extern PyTypeObject ObjectInfoType;
extern PyTypeObject ComponentInfoType;
extern PyTypeObject PropertyInfoType;
extern PyTypeObject ReaderType;
extern PyTypeObject WriterType;

// Raises qel.Error with `text`; returns null for the caller to return.
PyObject* raise(const std::string& text);

// Runs a method's body; a C++ exception becomes qel.Error with its text.
template <typename Body>
PyObject* guarded(Body body)
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        return raise(e.what());
    }
    catch (...)
    {
        return raise("unknown failure");
    }
}

// The bytes of a bytes object without a NUL inside, for names handed to C
// code that would cut them short. False with qel.Error set otherwise.
bool textOf(PyObject* bytes, std::string& text, const char* what);

// A file's text as str: the bytes decoded as UTF-8, bytes that are not kept
// as surrogate escapes, so that every name reaches the callbacks.
PyObject* strOf(const std::string& text);
PyObject* bytesOf(const std::string& text);

class Reader;

// New info objects describing one element of `engine`'s current file; the
// object is the `index`-th of the file.
PyObject* newObjectInfo(Reader& engine, const Qel::Reader::ObjectInfo& info, std::size_t index);
PyObject* newComponentInfo(Reader& engine, const Qel::Reader::ComponentInfo& info);
PyObject* newPropertyInfo(Reader& engine, const Qel::Reader::PropertyInfo& info);

// The object of `engine`'s current file that `info` (an ObjectInfo this
// module made) describes; null for anything else.
Qel::Reader::ObjectInfo* describedObject(PyObject* info, Reader& engine);

// A static type's record with these fields set and the others empty.
inline PyTypeObject staticType(const char* name, Py_ssize_t size, unsigned long flags, const char* doc)
{
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_flags = flags;
    type.tp_doc = doc;
    return type;
}

// A type that Python code may derive from (the reader and the writer).
PyTypeObject derivableType(const char* name, Py_ssize_t size, const char* doc, PyMethodDef* methods, initproc init,
                           newfunc make, destructor dealloc);
// Makes `type` ready and sets its integer constants; false with an error set.
bool readyWithConstants(PyTypeObject& type, std::initializer_list<std::pair<const char*, long>> constants);

bool readyInfoTypes();
bool readyReaderType();
bool readyWriterType();

} // namespace PyQel

#endif
