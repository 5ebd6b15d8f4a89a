/*
 * Bridges the library's parser and a Python object: during a parse the library calls the overrides
 * here, which build Python arguments, call the method of the same name and turn its truth value
 * into the reply. For a property that is read, data() supplies a typed buffer, the library fills
 * it, and dataRead() converts it to a tuple and passes it on. A Python exception cannot travel
 * through the library, so it stays pending while fail() stops the parse, and openFile() and
 * access() then report failure.
 */
#include "ReaderEngine.h"

namespace PyQel {

namespace {

// Serials of the files opened in this process, so that an info object made
// for one file is never taken for a description of another.
std::uint64_t lastFileSerial = 0;

// Sets a flag for the length of a scope and puts back the earlier value, not false. If a callback
// of openFile() runs access(), m_busy is therefore still true when the inner call ends.
class Flag
{
  public:
    explicit Flag(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Flag() { m_flag = m_was; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

  private:
    bool& m_flag;
    bool m_was;
};

template <typename T>
void* bufferOf(std::vector<T>& buffer, size_t bytes)
{
    // The count is in values: 12 bytes in a float buffer give 3.
    buffer.resize(bytes / sizeof(T));
    buffer.reserve(1); // a property without values still gets a buffer, and its dataRead
    return buffer.data();
}

template <typename T>
void release(std::vector<T>& buffer)
{
    // Swapping with an empty vector frees the memory, whereas clear() would keep the capacity.
    std::vector<T>().swap(buffer);
}

const char* unsupportedTypeName(std::uint32_t type)
{
    return type == Qel::Half ? "half" : type == Qel::Boolean ? "bool" : "unknown";
}

} // namespace

bool Reader::openFile(const char* path)
{
    Flag busy(m_busy);
    // The serial is set before parsing so that infos made in the callbacks already carry it. The
    // first file gets 1, which leaves 0 to mean that none is open.
    m_fileSerial = ++lastFileSerial;
    m_indexHint = 0;
    bool opened = false;
    try
    {
        opened = open(path) && !PyErr_Occurred();
    }
    catch (...)
    {
        m_fileSerial = 0;
        throw;
    }
    if (!opened) m_fileSerial = 0;
    return opened;
}

bool Reader::access(ObjectInfo& info)
{
    Flag busy(m_busy);
    Flag accessing(m_accessing);
    return accessObject(info) && !PyErr_Occurred();
}

void Reader::closeFile()
{
    close();
    m_fileSerial = 0;
}

// Compares addresses, so `info` must be the element inside objects() and not a copy. The search
// wraps: with 5 objects and a hint of 3 it tries 3, 4, 0, 1, 2. Returns the object count when
// nothing matches.
std::size_t Reader::objectIndex(const ObjectInfo* info)
{
    // Components and properties come in object order: start where the last search ended.
    const std::size_t count = objects().size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t index = (m_indexHint + i) % count;
        if (&objects()[index] == info)
        {
            m_indexHint = index;
            return index;
        }
    }
    return count;
}

bool Reader::callBack(const char* method, PyObject* arguments)
{
    if (!arguments)
    {
        fail("");
        return false;
    }
    PyObject* result = nullptr;
    if (PyObject* callable = PyObject_GetAttrString(m_self, method))
    {
        result = PyObject_CallObject(callable, arguments);
        Py_DECREF(callable);
    }
    Py_DECREF(arguments);
    // A failed call and a result whose truth test raises both give -1. None gives 0, which skips
    // the element without an error.
    const int truth = result ? PyObject_IsTrue(result) : -1;
    Py_XDECREF(result);
    if (truth < 0) fail("");
    return truth > 0;
}

Qel::Reader::Reply Reader::object(const std::string& name, const std::string& protocol, unsigned protocolVersion,
                                  const ObjectInfo& info)
{
    // During the parse the object is the next one the file adds.
    const std::size_t index = m_accessing ? objectIndex(&info) : objects().size();
    // The N format hands each new reference to the tuple. If one of them is null, Py_BuildValue
    // returns null and callBack() fails the parse.
    return Reply(callBack("object", Py_BuildValue("(NNIN)", strOf(name), strOf(protocol), protocolVersion,
                                                  newObjectInfo(*this, info, index))));
}

Qel::Reader::Reply Reader::component(const std::string& name, const std::string& interpretation,
                                     const ComponentInfo& info)
{
    return Reply(callBack("component", Py_BuildValue("(NNN)", strOf(name), strOf(interpretation),
                                                     newComponentInfo(*this, info))));
}

Qel::Reader::Reply Reader::property(const std::string& name, const std::string& interpretation,
                                    const PropertyInfo& info)
{
    return Reply(callBack("property", Py_BuildValue("(NNN)", strOf(name), strOf(interpretation),
                                                    newPropertyInfo(*this, info))));
}

// Strings arrive as ids and share the integer buffer. Allocation failures are caught here and
// become a pending qel.Error and a null buffer.
void* Reader::data(const PropertyInfo& info, size_t bytes)
{
    try
    {
        switch (info.type)
        {
        case Qel::Int:
        case Qel::String: return bufferOf(m_ints, bytes);
        case Qel::Float: return bufferOf(m_floats, bytes);
        case Qel::Double: return bufferOf(m_doubles, bytes);
        case Qel::Short: return bufferOf(m_shorts, bytes);
        case Qel::Byte: return bufferOf(m_bytes, bytes);
        default: PyErr_Format(Error, "Unsupported data type: %s", unsupportedTypeName(info.type)); break;
        }
    }
    catch (const std::exception& e)
    {
        raise(e.what());
    }
    fail("");
    return nullptr;
}

PyObject* Reader::values(const PropertyInfo& info)
{
    size_t count = 0;
    switch (info.type)
    {
    case Qel::Int:
    case Qel::String: count = m_ints.size(); break;
    case Qel::Float: count = m_floats.size(); break;
    case Qel::Double: count = m_doubles.size(); break;
    case Qel::Short: count = m_shorts.size(); break;
    case Qel::Byte: count = m_bytes.size(); break;
    default: break;
    }
    auto value = [&](size_t i) -> PyObject* {
        switch (info.type)
        {
        case Qel::Int: return PyLong_FromLong(m_ints[i]);
        case Qel::String: return bytesOf(stringFromId(std::uint32_t(m_ints[i])));
        case Qel::Float: return PyFloat_FromDouble(m_floats[i]);
        case Qel::Double: return PyFloat_FromDouble(m_doubles[i]);
        case Qel::Short: return PyLong_FromLong(m_shorts[i]);
        default: return PyLong_FromLong(m_bytes[i]);
        }
    };
    const std::uint64_t perElement = Qel::elementSize(info.dims);
    // With 6 values, 3 per element gives two tuples of 3, while a plain xsize of 1 gives six bare
    // values.
    const bool flat = info.dims.xsize == 1 && info.dims.ysize == 0 && perElement == 1;
    const size_t elements = size_t(count / perElement);
    PyObject* items = PyTuple_New(Py_ssize_t(elements));
    for (size_t e = 0; items && e < elements; ++e)
    {
        PyObject* item = nullptr;
        if (flat)
            item = value(e);
        else if ((item = PyTuple_New(Py_ssize_t(perElement))))
            for (size_t k = 0; k < perElement; ++k)
            {
                PyObject* v = value(e * perElement + k);
                if (!v)
                {
                    // Slots not yet filled are null, which tuple deallocation accepts, so a
                    // partial tuple can simply be dropped.
                    Py_CLEAR(item);
                    break;
                }
                PyTuple_SET_ITEM(item, Py_ssize_t(k), v);
            }
        if (!item)
        {
            Py_CLEAR(items);
            break;
        }
        PyTuple_SET_ITEM(items, Py_ssize_t(e), item);
    }
    return items;
}

void Reader::emptyBuffers()
{
    release(m_floats);
    release(m_doubles);
    release(m_ints);
    release(m_shorts);
    release(m_bytes);
}

void Reader::dataRead(const PropertyInfo& info)
{
    PyObject* data = values(info);
    // The buffers go before the callback runs: the values are not held twice, and a callback that
    // reads another object can use the same members.
    emptyBuffers();
    if (!data)
    {
        fail("");
        return;
    }
    callBack("dataRead", Py_BuildValue("(NNN)", strOf(stringFromId(info.name)), data, newPropertyInfo(*this, info)));
}

} // namespace PyQel
