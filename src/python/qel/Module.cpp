// The module object: qel.Error, the constants and the five types.
#include "PyQel.h"

#include <Qel/Writer.h>

#include <cstring>

namespace PyQel {

// The global holds its own reference beside the one in the module's dictionary, so raise() still
// works after a script deletes qel.Error.
PyObject* Error = nullptr;

PyObject* raise(const std::string& text)
{
    PyErr_SetString(Error, text.c_str());
    return nullptr;
}

bool textOf(PyObject* bytes, std::string& text, const char* what)
{
    if (!PyBytes_Check(bytes))
    {
        PyErr_Format(PyExc_TypeError, "%s must be bytes", what);
        return false;
    }
    const char* data = PyBytes_AS_STRING(bytes);
    const size_t size = size_t(PyBytes_GET_SIZE(bytes));
    // The search covers the whole length: b"a\0b" would otherwise reach a C function as "a". On
    // failure `text` keeps its old value.
    if (std::memchr(data, 0, size))
    {
        PyErr_Format(Error, "%s must not contain a NUL byte", what);
        return false;
    }
    text.assign(data, size);
    return true;
}

PyObject* strOf(const std::string& text)
{
    return PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "surrogateescape");
}

PyObject* bytesOf(const std::string& text) { return PyBytes_FromStringAndSize(text.data(), Py_ssize_t(text.size())); }

// The record stores the pointers it is given, so name, doc and method table must outlive the type;
// the reader and the writer pass static data.
PyTypeObject derivableType(const char* name, Py_ssize_t size, const char* doc, PyMethodDef* methods, initproc init,
                           newfunc make, destructor dealloc)
{
    PyTypeObject type = staticType(name, size, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, doc);
    type.tp_methods = methods;
    type.tp_init = init;
    type.tp_new = make;
    type.tp_dealloc = dealloc;
    return type;
}

bool readyWithConstants(PyTypeObject& type, std::initializer_list<std::pair<const char*, long>> constants)
{
    // This has to come first, because PyType_Ready creates the tp_dict that the loop fills.
    if (PyType_Ready(&type) != 0) return false;
    for (const auto& [name, value] : constants)
    {
        PyObject* number = PyLong_FromLong(value);
        const int failed = !number || PyDict_SetItemString(type.tp_dict, name, number) != 0;
        // PyDict_SetItemString takes its own reference, so this one is dropped on success and
        // failure alike.
        Py_XDECREF(number);
        if (failed) return false;
    }
    // Storing into tp_dict directly bypasses the attribute cache, which this call invalidates.
    PyType_Modified(&type);
    return true;
}

namespace {

const char DOC[] = "qel I/O module  v3.01\n"
                   "Reads and writes typed-property files: derive from qel.Reader to read, drive qel.Writer to write.\n"
                   "Compiled on " __DATE__ " at " __TIME__;

void freeModule(void*) { Py_CLEAR(Error); }

// The size of -1 tells Python that the module keeps its state in globals, here Error and the type
// objects.
PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT, "qel", nullptr, -1, nullptr, nullptr, nullptr, nullptr, freeModule};

bool addInt(PyObject* module, const char* name, long value) { return PyModule_AddIntConstant(module, name, value) == 0; }

bool addType(PyObject* module, const char* name, PyTypeObject* type)
{
    return PyModule_AddObjectRef(module, name, reinterpret_cast<PyObject*>(type)) == 0;
}

} // namespace

} // namespace PyQel

using namespace PyQel;

PyMODINIT_FUNC PyInit_qel()
{
    PyObject* module = PyModule_Create(&moduleDef);
    if (!module) return nullptr;
    bool ok = true;
    if (!Error) Error = PyErr_NewException("qel.Error", nullptr, nullptr);
    ok = Error && PyModule_AddObjectRef(module, "Error", Error) == 0;
    PyObject* doc = ok ? PyBytes_FromString(DOC) : nullptr;
    // PyModule_AddObject takes over the reference only when it succeeds, so the failure path has
    // to release `doc` itself.
    ok = doc && PyModule_AddObject(module, "__doc__", doc) == 0;
    if (!ok) Py_XDECREF(doc);
    const std::pair<const char*, long> constants[] = {
        {"TRANSPOSED", Qel::TRANSPOSED}, {"MATRIX", Qel::MATRIX}, {"INT", Qel::Int},
        {"FLOAT", Qel::Float},           {"DOUBLE", Qel::Double}, {"HALF", Qel::Half},
        {"STRING", Qel::String},         {"BOOLEAN", Qel::Boolean}, {"SHORT", Qel::Short},
        {"BYTE", Qel::Byte},             {"QEL_VERSION", Qel::QEL_VERSION}};
    for (const auto& [name, value] : constants) ok = ok && addInt(module, name, value);
    if (!ok)
    {
        // Releasing the module runs freeModule, which clears Error, so that a later import creates
        // it anew.
        Py_DECREF(module);
        return nullptr;
    }
    // A type that cannot be made ready is left out.
    if (readyInfoTypes())
    {
        addType(module, "ObjectInfo", &ObjectInfoType);
        addType(module, "ComponentInfo", &ComponentInfoType);
        addType(module, "PropertyInfo", &PropertyInfoType);
    }
    if (readyReaderType()) addType(module, "Reader", &ReaderType);
    if (readyWriterType()) addType(module, "Writer", &WriterType);
    // A type that was left out may have set an exception, and an init function that returns a
    // module with an exception pending makes the import fail.
    PyErr_Clear();
    return module;
}

// The same module under its other entry name.
extern "C" __attribute__((visibility("default"))) PyObject* initqel() { return PyInit_qel(); }
