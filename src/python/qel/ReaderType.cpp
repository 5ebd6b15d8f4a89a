// qel.Reader: derive from it, override object, component, property and
// dataRead, and call open; the file is parsed inside open.
#include "PyQel.h"
#include "ReaderEngine.h"

#include <memory>

namespace PyQel {

namespace {

// The instance owns `engine`, which stays null until __init__ has run. `isOpen` is kept apart from
// the engine because an engine outlives the files it opens and closes.
struct ReaderObject
{
    PyObject_HEAD
    Reader* engine;
    int isOpen;
};

ReaderObject* asReader(PyObject* self) { return reinterpret_cast<ReaderObject*>(self); }

const char* const NO_ENGINE = "Fatal internal error: no Qel::Reader instance!";
const char* const NOT_OPEN = "no file is open.";
const char* const NOT_RANDOM = "file was not opened for random access.";
const char* const BUSY = "the reader is reading a file: its callbacks cannot open, close or reinitialise it";

// The engine of an instance with an open file, or null with qel.Error set.
Reader* openEngine(PyObject* self)
{
    // A missing engine and a closed file get different messages, since the first means that
    // __init__ never succeeded. Callers return null at once when this does.
    ReaderObject* reader = asReader(self);
    if (!reader->engine)
    {
        raise(NO_ENGINE);
        return nullptr;
    }
    if (!reader->isOpen)
    {
        raise(NOT_OPEN);
        return nullptr;
    }
    return reader->engine;
}

Reader* randomAccessEngine(PyObject* self)
{
    Reader* engine = openEngine(self);
    // The mode must equal RANDOMACCESS exactly. The open check comes first, so a closed reader
    // reports that no file is open whatever its mode.
    if (engine && engine->mode() != Qel::Reader::RANDOMACCESS)
    {
        raise(NOT_RANDOM);
        return nullptr;
    }
    return engine;
}

// The engine holds only a borrowed pointer to the instance, so there is no reference cycle to
// break. Deleting a null engine is allowed, which covers an instance whose __init__ was not
// called.
void readerDealloc(PyObject* self)
{
    delete asReader(self)->engine;
    Py_TYPE(self)->tp_free(self);
}

int readerInit(PyObject* self, PyObject* arguments, PyObject* keywords)
{
    static const char* names[] = {"mode", nullptr};
    int mode = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|i:Reader", const_cast<char**>(names), &mode))
        return -1;
    ReaderObject* reader = asReader(self);
    // Python lets __init__ be called again, even from a callback. Replacing the engine then would
    // delete the object whose parse is still on the call stack.
    if (reader->engine && reader->engine->busy())
    {
        raise(BUSY);
        return -1;
    }
    // guarded() deals in object pointers, so None stands for success here and is released again
    // before the 0 that tp_init expects.
    PyObject* done = guarded([&]() -> PyObject* {
        auto engine = std::make_unique<Reader>(unsigned(mode), self);
        // The new engine exists before the old one is deleted, so a constructor that throws leaves
        // the instance as it was.
        delete reader->engine;
        reader->engine = engine.release();
        reader->isOpen = 0;
        Py_RETURN_NONE;
    });
    if (!done) return -1;
    Py_DECREF(done);
    return 0;
}

// Parses the whole file before it returns, with the callbacks running inside the call. `isOpen`
// stays 1 only if the parse succeeds; both a false result and a C++ exception set it back to 0.
PyObject* readerOpen(PyObject* self, PyObject* filename)
{
    if (!PyBytes_Check(filename)) return raise("TypeError: filename must be bytes");
    ReaderObject* reader = asReader(self);
    if (!reader->engine)
        return raise("The open() method was called before the constructor.  If your\n"
                     "           derived Reader class has an __init__ method, you need to\n"
                     "           call qel.Reader.__init__() at the end of it.");
    if (reader->engine->busy()) return raise(BUSY);
    std::string path;
    if (!textOf(filename, path, "filename")) return nullptr;
    // Open first, so that the callbacks may use the query methods.
    reader->isOpen = 1;
    return guarded([&]() -> PyObject* {
        bool opened = false;
        try
        {
            opened = reader->engine->openFile(path.c_str());
        }
        catch (...)
        {
            // guarded() turns the exception into qel.Error but knows nothing of this instance, so
            // the flag is reset before the exception goes on.
            reader->isOpen = 0;
            throw;
        }
        if (opened) Py_RETURN_NONE;
        reader->isOpen = 0;
        // An exception raised in a callback is passed to the caller unchanged. Only a failure of
        // the library itself gets the message built from why().
        if (PyErr_Occurred()) return nullptr;
        return PyErr_Format(Error, "Unable to open %s: %s", path.c_str(), reader->engine->why().c_str());
    });
}

PyObject* readerFail(PyObject* self, PyObject* reason)
{
    if (!PyBytes_Check(reason)) return PyErr_Format(PyExc_TypeError, "fail() requires bytes");
    Reader* engine = openEngine(self);
    if (!engine) return nullptr;
    return guarded([&]() -> PyObject* {
        // The length is passed along, so a reason may contain NUL bytes, unlike a file name.
        engine->fail(std::string(PyBytes_AS_STRING(reason), size_t(PyBytes_GET_SIZE(reason))));
        Py_RETURN_NONE;
    });
}

PyObject* readerWhy(PyObject* self, PyObject*)
{
    Reader* engine = openEngine(self);
    return engine ? bytesOf(engine->why()) : nullptr;
}

PyObject* readerClose(PyObject* self, PyObject*)
{
    // Closing keeps the engine, so the same instance can open another file without a new __init__.
    ReaderObject* reader = asReader(self);
    if (!reader->engine || !reader->isOpen) return raise(NOT_OPEN);
    if (reader->engine->busy()) return raise(BUSY);
    reader->engine->closeFile();
    reader->isOpen = 0;
    Py_RETURN_NONE;
}

// The defaults: read everything, ignore the data.
PyObject* readAll(PyObject*, PyObject*) { return PyLong_FromLong(1); }
// Receives the values and drops them, so a subclass that only wants the structure need not define
// dataRead.
PyObject* ignoreData(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyObject* readerStringFromId(PyObject* self, PyObject* id)
{
    if (!PyLong_Check(id)) return PyErr_Format(PyExc_TypeError, "stringFromId() requires an int");
    // A negative id raises OverflowError here, before the engine is consulted.
    const unsigned long index = PyLong_AsUnsignedLong(id);
    if (PyErr_Occurred()) return nullptr;
    Reader* engine = openEngine(self);
    if (!engine) return nullptr;
    // Where long has 64 bits, a plain cast would turn id 4294967296 into 0 and return the wrong
    // string. The clamp makes it 4294967295 instead.
    return guarded([&] { return bytesOf(engine->stringFromId(unsigned(std::min<unsigned long>(index, UINT_MAX)))); });
}

PyObject* readerStringTable(PyObject* self, PyObject*)
{
    Reader* engine = openEngine(self);
    if (!engine) return nullptr;
    const Qel::Reader::StringTable& table = engine->stringTable();
    PyObject* strings = PyTuple_New(Py_ssize_t(table.size()));
    // A string's position in the tuple is its position in the table. If one cannot be made,
    // Py_CLEAR sets `strings` to null, which also ends the loop and is what the method returns.
    for (size_t i = 0; strings && i < table.size(); ++i)
    {
        PyObject* s = bytesOf(table[i]);
        if (!s) Py_CLEAR(strings);
        else PyTuple_SET_ITEM(strings, Py_ssize_t(i), s);
    }
    return strings;
}

PyObject* readerIsSwapped(PyObject* self, PyObject*)
{
    Reader* engine = openEngine(self);
    return engine ? PyBool_FromLong(engine->isSwapped()) : nullptr;
}

// A tuple of one new info per element of `elements`.
template <typename Elements, typename Make>
PyObject* infoTuple(Elements& elements, Make make)
{
    // `make` gets the element and its position, and its new reference moves into the tuple. An
    // empty list gives an empty tuple, and a failed `make` discards the infos built so far and
    // returns null.
    PyObject* infos = PyTuple_New(Py_ssize_t(elements.size()));
    for (size_t i = 0; infos && i < elements.size(); ++i)
    {
        PyObject* info = make(elements[i], i);
        if (!info) Py_CLEAR(infos);
        else PyTuple_SET_ITEM(infos, Py_ssize_t(i), info);
    }
    return infos;
}

PyObject* readerObjects(PyObject* self, PyObject*)
{
    Reader* engine = randomAccessEngine(self);
    if (!engine) return nullptr;
    // The index is at hand here, so newObjectInfo gets it directly without the search in
    // objectIndex().
    return infoTuple(engine->objects(), [&](const Qel::Reader::ObjectInfo& o, size_t i) {
        return newObjectInfo(*engine, o, i);
    });
}

PyObject* readerComponents(PyObject* self, PyObject*)
{
    Reader* engine = randomAccessEngine(self);
    if (!engine) return nullptr;
    return infoTuple(engine->components(), [&](const Qel::Reader::ComponentInfo& c, size_t) {
        return newComponentInfo(*engine, c);
    });
}

PyObject* readerProperties(PyObject* self, PyObject*)
{
    Reader* engine = randomAccessEngine(self);
    if (!engine) return nullptr;
    return infoTuple(engine->properties(), [&](const Qel::Reader::PropertyInfo& p, size_t) {
        return newPropertyInfo(*engine, p);
    });
}

// The argument's type is checked first, then whether a file is open, then the mode. With no file
// open, describedObject() is not asked and randomAccessEngine() raises the error instead.
PyObject* readerAccessObject(PyObject* self, PyObject* info)
{
    // Only an ObjectInfo of this reader's current file: one kept from an
    // earlier file or made by another reader describes nothing here.
    ReaderObject* reader = asReader(self);
    const bool open = reader->engine && reader->isOpen;
    const bool isInfo = PyObject_TypeCheck(info, &ObjectInfoType);
    Qel::Reader::ObjectInfo* object = isInfo && open ? describedObject(info, *reader->engine) : nullptr;
    if (!isInfo || (open && !object)) return raise("accessObject requires an ObjectInfo instance");
    Reader* engine = randomAccessEngine(self);
    if (!engine) return nullptr;
    return guarded([&]() -> PyObject* {
        const bool read = engine->access(*object);
        // access() also returns false when a callback raised, so the pending exception must be
        // checked before the result is turned into a bool.
        if (PyErr_Occurred()) return nullptr;
        return PyBool_FromLong(read);
    });
}

// object, component, property and dataRead take METH_VARARGS because the engine calls them with a
// tuple of several arguments. The engine looks them up on the instance by name, so a subclass's
// method replaces the default listed here.
PyMethodDef readerMethods[] = {
    {"open", readerOpen, METH_O, "open( string filename )"},
    {"fail", readerFail, METH_O, "fail( string why )"},
    {"why", readerWhy, METH_NOARGS, "why()"},
    {"close", readerClose, METH_NOARGS, "close()"},
    {"object", readAll, METH_VARARGS,
     "object( string name, string protocol, unsigned int protocolVersion, ObjectInfo header )"},
    {"component", readAll, METH_VARARGS, "component( string name, ComponentInfo header )"},
    {"property", readAll, METH_VARARGS, "property( string name, PropertyInfo header )"},
    {"dataRead", ignoreData, METH_VARARGS, "dataRead( PropertyInfo pinfo )"},
    {"stringFromId", readerStringFromId, METH_O, "stringFromId( int i )"},
    {"stringTable", readerStringTable, METH_NOARGS, "stringTable()"},
    {"isSwapped", readerIsSwapped, METH_NOARGS, "isSwapped()"},
    {"objects", readerObjects, METH_NOARGS, "objects()"},
    {"accessObject", readerAccessObject, METH_O, "accessObject( objectInfo )"},
    {"components", readerComponents, METH_NOARGS, "components()"},
    {"properties", readerProperties, METH_NOARGS, "properties()"},
    {nullptr, nullptr, 0, nullptr}};

const char* const READER_DOC =
    "Reads a typed-property file through callbacks.\n\n"
    "Derive a class from qel.Reader and implement object, component, property and\n"
    "dataRead. The first three return a true value to read the element and a false\n"
    "value or None to skip it. No object can be handed back to the data callback:\n"
    "dataRead receives each property's values as a tuple, with the property name as\n"
    "an extra first argument.";

} // namespace

// PyType_GenericNew returns zeroed memory, which is what makes `engine` null and `isOpen` 0 before
// __init__.
PyTypeObject ReaderType = derivableType("qel.PyQelReaderEngine", sizeof(ReaderObject), READER_DOC, readerMethods,
                                       readerInit, PyType_GenericNew, readerDealloc);

// The modes become class attributes, so a script can pass Reader.RANDOMACCESS to the constructor.
bool readyReaderType()
{
    return readyWithConstants(ReaderType, {{"NONE", Qel::Reader::NONE},
                                           {"HEADERONLY", Qel::Reader::HEADERONLY},
                                           {"RANDOMACCESS", Qel::Reader::RANDOMACCESS},
                                           {"BINARYONLY", Qel::Reader::BINARYONLY},
                                           {"TEXTONLY", Qel::Reader::TEXTONLY}});
}

} // namespace PyQel
