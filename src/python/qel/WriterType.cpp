// qel.Writer: an interface to the writer's state machine. The caller declares
// the hierarchy of the file, then gives all the data; the writer builds the
// string table and the header.
#include "Flatten.h"
#include "PyQel.h"

#include <Qel/Writer.h>

#include <memory>
#include <vector>

namespace PyQel {

namespace {

// What propertyData needs to remember about a declaration: the type selects the conversion,
// elements and dims give the number of values, and the name goes into error messages.
struct DeclaredProperty
{
    std::string name;
    Qel::DataType type;
    std::uint64_t elements;
    Qel::Dimensions dims;
};

// Tracks how far the file has got, so that calls out of order raise an error before they reach the
// library. A null `writer` means that no file is open. The state lives outside the Python object
// because tp_alloc runs no C++ constructors.
struct WriterState
{
    std::unique_ptr<Qel::Writer> writer;
    std::vector<DeclaredProperty> propertyNames;
    // The next declared property to receive data. It equals the size of `propertyNames` once all
    // of them have been written.
    size_t propertyIndex = 0;
    bool inObject = false;
    bool inComponent = false;
    bool inData = false;
    // Set while propertyData converts values: the Python code that runs then
    // must not open or close the file under it.
    bool converting = false;
};

struct WriterObject
{
    PyObject_HEAD
    WriterState* state;
};

// Needs no null check, because writerNew does not return an object without a state.
WriterState& stateOf(PyObject* self) { return *reinterpret_cast<WriterObject*>(self)->state; }

const char* const NOT_OPEN = "no file is open.";
const char* const CONVERTING = "the writer is converting property data: it cannot be opened or closed now";

// The state is made here and not in __init__, so a subclass that never calls the base __init__
// still has one.
PyObject* writerNew(PyTypeObject* type, PyObject*, PyObject*)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    // The nothrow form gives null on failure, so no C++ exception can escape into the interpreter.
    reinterpret_cast<WriterObject*>(self)->state = new (std::nothrow) WriterState;
    if (!reinterpret_cast<WriterObject*>(self)->state)
    {
        // This runs writerDealloc, where deleting the null state does nothing.
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return self;
}

// Accepts and ignores whatever it is given, so a subclass may be constructed with arguments of its
// own.
int writerInit(PyObject*, PyObject*, PyObject*) { return 0; }

void writerDealloc(PyObject* self)
{
    // Deleting the writer finishes its file.
    delete reinterpret_cast<WriterObject*>(self)->state;
    Py_TYPE(self)->tp_free(self);
}

// The open writer, or null with qel.Error set.
Qel::Writer* openWriter(PyObject* self)
{
    Qel::Writer* writer = stateOf(self).writer.get();
    if (!writer) raise(NOT_OPEN);
    return writer;
}

// A file name given as str or bytes.
bool pathOf(PyObject* filename, std::string& path)
{
    if (PyUnicode_Check(filename))
    {
        // A str is encoded the way Python encodes file names for the operating system, while bytes
        // are used as they are. The encoded object is temporary, so textOf() copies it into `path`
        // before it is released.
        PyObject* encoded = PyUnicode_EncodeFSDefault(filename);
        if (!encoded) return false;
        const bool ok = textOf(encoded, path, "filename");
        Py_DECREF(encoded);
        return ok;
    }
    if (PyBytes_Check(filename)) return textOf(filename, path, "filename");
    PyErr_SetString(PyExc_TypeError, "filename must be str or bytes");
    return false;
}

// The arguments, the converting flag and the path are checked before anything is reset, so a call
// refused for one of them leaves the current file open and its declarations intact.
PyObject* writerOpen(PyObject* self, PyObject* arguments)
{
    PyObject* filename;
    int type = Qel::Writer::COMPRESSEDQEL;
    if (!PyArg_ParseTuple(arguments, "O|i:open", &filename, &type)) return nullptr;
    WriterState& state = stateOf(self);
    if (state.converting) return raise(CONVERTING);
    std::string path;
    if (!pathOf(filename, path)) return nullptr;
    return guarded([&]() -> PyObject* {
        // The previous writer is destroyed before the new one opens its file. Otherwise both could
        // hold the same path when a script opens it twice.
        state.writer.reset();
        state.writer = std::make_unique<Qel::Writer>();
        // Declarations and progress belong to one file. Left over, they would pair the new file's
        // data with the old file's properties.
        state.propertyNames.clear();
        state.propertyIndex = 0;
        state.inObject = state.inComponent = state.inData = false;
        if (!state.writer->open(path.c_str(), Qel::Writer::FileType(type)))
            return PyErr_Format(Error, "Unable to open specified file: %s", path.c_str());
        Py_RETURN_NONE;
    });
}

PyObject* writerClose(PyObject* self, PyObject*)
{
    WriterState& state = stateOf(self);
    if (state.converting) return raise(CONVERTING);
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    return guarded([&]() -> PyObject* {
        writer->close();
        // With the pointer gone, later calls report that no file is open until open() is called
        // again.
        state.writer.reset();
        Py_RETURN_NONE;
    });
}

PyObject* writerBeginObject(PyObject* self, PyObject* arguments)
{
    const char *name, *protocol;
    unsigned int version;
    if (!PyArg_ParseTuple(arguments, "ssI:beginObject", &name, &protocol, &version)) return nullptr;
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    // Objects cannot be nested, and none can be added once the data phase has begun. The flag is
    // set only after the library has accepted the call, so an exception leaves the object
    // undeclared.
    if (state.inObject) return raise("Can't nest object declarations");
    if (state.inData) return raise("Once beginData is called, no new objects can be declared");
    return guarded([&]() -> PyObject* {
        writer->beginObject(name, protocol, version);
        state.inObject = true;
        Py_RETURN_NONE;
    });
}

PyObject* writerEndObject(PyObject* self, PyObject*)
{
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    if (!state.inObject) return raise("endObject called before beginObject");
    writer->endObject();
    state.inObject = false;
    Py_RETURN_NONE;
}

// Two forms are accepted, (name, flags) and (name, interpretation, flags). For ("points", "point")
// the first parse fails because the second argument is not an integer, its error is cleared, and
// the second parse takes both strings. If that fails too, its error is the one the caller sees.
PyObject* writerBeginComponent(PyObject* self, PyObject* arguments)
{
    const char* name;
    const char* interpretation = "";
    unsigned int flags = 0;
    if (!PyArg_ParseTuple(arguments, "s|I:beginComponent", &name, &flags))
    {
        PyErr_Clear();
        if (!PyArg_ParseTuple(arguments, "ss|I:beginComponent", &name, &interpretation, &flags)) return nullptr;
    }
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    // A component needs an enclosing object, and the previous component must have ended. As with
    // objects, the flag changes only after the library call returns.
    if (!state.inObject) return raise("Components can only exist inside object blocks");
    if (state.inComponent) return raise("Can't nest component declarations");
    return guarded([&]() -> PyObject* {
        writer->beginComponent(name, interpretation, flags);
        state.inComponent = true;
        Py_RETURN_NONE;
    });
}

PyObject* writerEndComponent(PyObject* self, PyObject*)
{
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    if (!state.inComponent) return raise("endComponent called before beginComponent");
    writer->endComponent();
    state.inComponent = false;
    Py_RETURN_NONE;
}

PyObject* writerProperty(PyObject* self, PyObject* arguments)
{
    const char* name;
    int type;
    Py_ssize_t elements;
    unsigned int partsPerElement = 1;
    const char* interpretation = "";
    if (!PyArg_ParseTuple(arguments, "sin|Is:property", &name, &type, &elements, &partsPerElement, &interpretation))
        return nullptr;
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    if (!state.inObject || !state.inComponent) return raise("Properties can only exist inside object/component blocks");
    // The count is converted to an unsigned type below, where -1 would become 18446744073709551615
    // on a 64-bit platform.
    if (elements < 0) return raise("a property cannot have a negative number of elements");
    return guarded([&]() -> PyObject* {
        // Only the first dimension can be given from Python; the others are 0. The default of 1
        // part declares one value per element.
        const Qel::Dimensions dims{partsPerElement, 0, 0, 0};
        writer->property(name, Qel::DataType(type), size_t(elements), dims, interpretation);
        // Recorded after the library has accepted the property, so the list has the same order as
        // the declarations in the file. propertyData relies on that order.
        state.propertyNames.push_back({name, Qel::DataType(type), std::uint64_t(elements), dims});
        Py_RETURN_NONE;
    });
}

// Accepts one bytes object, a sequence of them, or a sequence that also holds such sequences.
// [b"a", [b"b", b"c"]] interns three strings, while [[[b"d"]]] is refused at the third level.
// Strings that come before a refused item stay interned.
PyObject* writerIntern(PyObject* self, PyObject* strings)
{
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    // str and bytes are sequences to Python as well, so they are excluded; otherwise a str would
    // be walked character by character.
    auto isSequence = [](PyObject* o) { return !PyUnicode_Check(o) && !PyBytes_Check(o) && PySequence_Check(o); };
    auto internOne = [&](PyObject* bytes) {
        std::string text;
        if (!textOf(bytes, text, "an interned string")) return false;
        writer->intern(text);
        return true;
    };
    // Walks a sequence; `nested` items may be sequences of bytes themselves.
    auto walk = [&](PyObject* sequence, bool nested, auto& self) -> bool {
        // Walks a tuple of the items, which keeps each one alive and the length fixed even if the
        // caller's list changes.
        PyObject* items = PySequence_Tuple(sequence);
        if (!items) return false;
        bool ok = true;
        for (Py_ssize_t i = 0; ok && i < PyTuple_GET_SIZE(items); ++i)
        {
            PyObject* item = PyTuple_GET_ITEM(items, i);
            if (PyBytes_Check(item))
                ok = internOne(item);
            else if (nested && isSequence(item))
                ok = self(item, false, self);
            else
            {
                raise(nested ? "Non-string or sequence in sequence" : "Non-string in sub-sequence");
                ok = false;
            }
        }
        Py_DECREF(items);
        return ok;
    };
    return guarded([&]() -> PyObject* {
        bool ok;
        if (PyBytes_Check(strings))
            ok = internOne(strings);
        else if (isSequence(strings))
            ok = walk(strings, true, walk);
        else
            return raise("intern requires a string or a sequence of strings");
        if (!ok) return nullptr;
        Py_RETURN_NONE;
    });
}

PyObject* writerLookup(PyObject* self, PyObject* string)
{
    if (!PyBytes_Check(string)) return PyErr_Format(PyExc_TypeError, "lookup() requires bytes");
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    // Lookups are held back until beginData has run, since interning and declaring come before it.
    if (!stateOf(self).inData) return raise("lookup() cannot be used until beginData() is called");
    return guarded([&] {
        const std::string text(PyBytes_AS_STRING(string), size_t(PyBytes_GET_SIZE(string)));
        return PyLong_FromUnsignedLong(writer->lookup(text));
    });
}

PyObject* writerBeginData(PyObject* self, PyObject*)
{
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    WriterState& state = stateOf(self);
    // Without a declared property there would be nothing for propertyData to accept, so the data
    // phase is not started.
    if (state.propertyNames.empty()) return raise("There are no properties to write");
    return guarded([&]() -> PyObject* {
        writer->beginData();
        state.inData = true;
        Py_RETURN_NONE;
    });
}

PyObject* writerEndData(PyObject* self, PyObject*)
{
    Qel::Writer* writer = openWriter(self);
    if (!writer) return nullptr;
    if (!stateOf(self).inData) return raise("endData called before beginData");
    return guarded([&]() -> PyObject* {
        writer->endData();
        Py_RETURN_NONE;
    });
}

// Converts the whole of `data` into a vector of T before anything is written, so a wrong type or
// count leaves the file and `propertyIndex` as they were, and the caller can try the same property
// again.
template <typename T>
PyObject* writeValues(WriterState& state, const DeclaredProperty& property, PyObject* data, std::uint64_t expected)
{
    std::vector<T> values;
    std::int64_t count;
    {
        // The destructor clears the flag on each way out of the block, including an exception
        // thrown by flatten(). A flag left set would make open, close and propertyData refuse
        // every later call.
        struct Converting
        {
            bool& flag;
            ~Converting() { flag = false; }
        } converting{state.converting};
        state.converting = true;
        count = flatten(data, expected, values);
    }
    if (count < 0) return nullptr;
    // A property declared as 4 elements of 3 expects 12 values, so 11 are refused. The library is
    // given only a pointer, so the length has to be checked here.
    if (std::uint64_t(count) != expected)
        return PyErr_Format(Error, "Property '%s' was declared as having %llu x %llu values, but %lld values were "
                                   "given for writing",
                            property.name.c_str(), (unsigned long long)property.elements,
                            (unsigned long long)Qel::elementSize(property.dims), (long long)count);
    if constexpr (std::is_same_v<T, std::string>)
    {
        // String properties are written as ids of interned strings. The ids are gathered first, so
        // one string without an id stops the call before any of them is written.
        std::vector<std::uint32_t> ids;
        ids.reserve(values.size());
        for (const std::string& text : values)
        {
            const unsigned id = state.writer->lookup(text);
            // This is the result of lookup() that is treated as text not yet interned.
            if (id == 0xFFFFFFFF)
                return PyErr_Format(Error, "'%s' needs to be \"interned\" before it can be used as data in property #%zu",
                                    text.c_str(), state.propertyIndex);
            ids.push_back(id);
        }
        state.writer->propertyDataRaw(ids.data());
    }
    else
        state.writer->propertyDataRaw(values.data());
    // Advances only after the write, so the next call supplies the following property.
    ++state.propertyIndex;
    Py_RETURN_NONE;
}

// Takes the data for one property, chosen by `propertyIndex` and not by name, so the calls must
// follow the order of declaration.
PyObject* writerPropertyData(PyObject* self, PyObject* data)
{
    WriterState& state = stateOf(self);
    // Code run by the conversion could call this method again, and the inner call would write its
    // values into the property the outer one is still preparing.
    if (state.converting) return raise(CONVERTING);
    if (!openWriter(self)) return nullptr;
    if (!state.inData) return raise("propertyData called before beginData");
    if (state.propertyIndex >= state.propertyNames.size()) return raise("Undeclared data.");
    // A copy, because Python code run during the conversion may declare another property, which
    // can reallocate the vector and leave a reference dangling.
    const DeclaredProperty property = state.propertyNames[state.propertyIndex];
    std::uint64_t expected;
    // Without the check, 2 to the power 62 elements of 4 values each would wrap round to 0 in 64
    // bits, and empty data would then match.
    if (__builtin_mul_overflow(property.elements, Qel::elementSize(property.dims), &expected))
        return raise("property '" + property.name + "' is too large");
    return guarded([&]() -> PyObject* {
        // The declared type picks the C++ type whose array the library receives. A type not listed
        // here can be declared but raises an error when its data is given.
        switch (property.type)
        {
        case Qel::Int: return writeValues<std::int32_t>(state, property, data, expected);
        case Qel::Float: return writeValues<float>(state, property, data, expected);
        case Qel::Double: return writeValues<double>(state, property, data, expected);
        case Qel::Short: return writeValues<std::uint16_t>(state, property, data, expected);
        case Qel::Byte: return writeValues<std::uint8_t>(state, property, data, expected);
        case Qel::String: return writeValues<std::string>(state, property, data, expected);
        default:
            return PyErr_Format(Error, "Undefined property type: %d  in property '%s'", int(property.type),
                                property.name.c_str());
        }
    });
}

// propertyData and intern take METH_O, so a tuple arrives as one object and is not spread over
// several arguments.
PyMethodDef writerMethods[] = {
    {"open", writerOpen, METH_VARARGS, "open( filename [, mode] )"},
    {"close", writerClose, METH_NOARGS, "close()"},
    {"beginObject", writerBeginObject, METH_VARARGS, "beginObject( string name, string protocol )"},
    {"endObject", writerEndObject, METH_NOARGS, "endObject()"},
    {"beginComponent", writerBeginComponent, METH_VARARGS, "beginComponent( string name, transposed = false )"},
    {"endComponent", writerEndComponent, METH_NOARGS, "endComponent()"},
    {"property", writerProperty, METH_VARARGS,
     "property( string name, int type, int numElements, int partsPerElement  )"},
    {"intern", writerIntern, METH_O, "intern(string)"},
    {"lookup", writerLookup, METH_O, "lookup(string)"},
    {"beginData", writerBeginData, METH_NOARGS, "beginData()"},
    {"propertyData", writerPropertyData, METH_O, "propertyData( tuple data )"},
    {"endData", writerEndData, METH_NOARGS, "endData()"},
    {nullptr, nullptr, 0, nullptr}};

const char* const WRITER_DOC =
    "An interface to the typed-property writer's state machine.\n\n"
    "Declare the hierarchy of the file (objects, their components, their\n"
    "properties), then give all the data, one propertyData call per declared\n"
    "property in order; the writer builds the string table and the header.";

} // namespace

// Unlike the reader, this type has its own tp_new, since each instance needs a constructed
// WriterState before its first method call.
PyTypeObject WriterType = derivableType("qel.PyQelWriterEngine", sizeof(WriterObject), WRITER_DOC, writerMethods,
                                       writerInit, writerNew, writerDealloc);

// The file types become class attributes, to be passed as the second argument of open().
bool readyWriterType()
{
    return readyWithConstants(WriterType, {{"BINARYQEL", Qel::Writer::BINARYQEL},
                                           {"COMPRESSEDQEL", Qel::Writer::COMPRESSEDQEL},
                                           {"TEXTQEL", Qel::Writer::TEXTQEL}});
}

} // namespace PyQel
