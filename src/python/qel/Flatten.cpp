/*
 * Turns nested Python data into a flat vector of one C++ element type. Each flatten overload
 * starts a fresh Walk, which goes depth first through tuples, lists and class instances and hands
 * the leaves that still fit to the Values specialization of the element type. The walk ends early
 * when a step fails, leaving a Python error set, or when a leaf beyond the expected count turns
 * up. It uses the Python C API throughout, so the caller must hold the GIL.
 */
#include "Flatten.h"

#include <climits>

namespace PyQel {

namespace {

// Integers must fit the buffer's values, signed or unsigned: a value that
// does not is refused rather than written wrapped.
template <typename T>
bool integerOf(PyObject* item, T& value, long long lowest, long long highest)
{
    const long long number = PyLong_AsLongLong(item);
    // -1 is also a legal value, so only the pending error tells a failed conversion apart from it.
    if (number == -1 && PyErr_Occurred()) return false;
    if (number < lowest || number > highest)
    {
        PyErr_Format(PyExc_OverflowError, "%lld does not fit the property's values", number);
        return false;
    }
    // A negative number keeps its low bits: -1 becomes 255 in a byte.
    value = T(number);
    return true;
}

template <typename T> struct Values;

template <> struct Values<std::int32_t>
{
    static constexpr const char* name = "int";
    static bool convert(PyObject* item, std::int32_t& value)
    {
        // Unsigned values (string ids, for one) are kept as their bits.
        std::uint32_t bits;
        // The range spans both signed and unsigned values, so -1 and 4294967295 are both accepted
        // and both end up as -1.
        if (!integerOf(item, bits, INT_MIN, UINT_MAX)) return false;
        value = std::int32_t(bits);
        return true;
    }
};

template <> struct Values<std::uint16_t>
{
    static constexpr const char* name = "short";
    static bool convert(PyObject* item, std::uint16_t& value) { return integerOf(item, value, SHRT_MIN, USHRT_MAX); }
};

template <> struct Values<std::uint8_t>
{
    static constexpr const char* name = "byte";
    static bool convert(PyObject* item, std::uint8_t& value) { return integerOf(item, value, SCHAR_MIN, UCHAR_MAX); }
};

template <> struct Values<float>
{
    static constexpr const char* name = "float";
    static bool convert(PyObject* item, float& value)
    {
        const double number = PyFloat_AsDouble(item);
        if (number == -1.0 && PyErr_Occurred()) return false;
        value = float(number);
        return true;
    }
};

template <> struct Values<double>
{
    static constexpr const char* name = "double";
    static bool convert(PyObject* item, double& value)
    {
        value = PyFloat_AsDouble(item);
        return !(value == -1.0 && PyErr_Occurred());
    }
};

template <> struct Values<std::string>
{
    static constexpr const char* name = "string";
    static bool convert(PyObject* item, std::string& value)
    {
        if (!PyBytes_Check(item))
        {
            PyErr_SetString(PyExc_TypeError, "bytes required");
            return false;
        }
        // The explicit length keeps zero bytes inside the data.
        value.assign(PyBytes_AS_STRING(item), size_t(PyBytes_GET_SIZE(item)));
        return true;
    }
};

bool isPlain(PyObject* o)
{
    // These checks accept subclasses, so a bool counts as an integer and a named tuple as a tuple;
    // neither reaches classValues.
    return PyFloat_Check(o) || PyLong_Check(o) || PyTuple_Check(o) || PyList_Check(o) || PyBytes_Check(o);
}

PyObject* attributes(PyObject* o, std::initializer_list<const char*> names)
{
    PyObject* values = PyTuple_New(Py_ssize_t(names.size()));
    Py_ssize_t i = 0;
    for (const char* name : names)
    {
        // A failed PyTuple_New takes the same exit as a missing attribute, with the Python error
        // already set.
        PyObject* value = values ? PyObject_GetAttrString(o, name) : nullptr;
        if (!value)
        {
            Py_XDECREF(values);
            return nullptr;
        }
        // The tuple takes over the reference, so releasing the tuple is enough on failure; slots
        // not yet filled are null.
        PyTuple_SET_ITEM(values, i++, value);
    }
    return values;
}

// The values of an instance of the vector, quaternion and matrix classes.
PyObject* classValues(PyObject* o)
{
    // Classes are recognised by name alone, so any class called vec3 with x, y and z is accepted.
    const std::string name = PyTypeName(o);
    if (name == "mat3" || name == "mat4") return PyObject_GetAttrString(o, "mlist");
    if (name == "vec3") return attributes(o, {"x", "y", "z"});
    if (name == "vec4") return attributes(o, {"x", "y", "z", "w"});
    if (name == "quat") return attributes(o, {"w", "x", "y", "z"});
    return PyErr_Format(Error, "Can't handle '%s' class data directly.  Convert it to a tuple or list first.",
                        name.c_str());
}

template <typename T>
class Walk
{
  public:
    Walk(std::vector<T>& values, std::uint64_t expected) : m_values(values), m_expected(expected) {}

    std::int64_t run(PyObject* data)
    {
        m_values.clear();
        if (!item(data)) return -1;
        // With 3 expected and four numbers given, the fourth sets m_full and the result is 4,
        // while the vector holds 3.
        return m_full ? std::int64_t(m_expected + 1) : std::int64_t(m_values.size());
    }

  private:
    bool item(PyObject* o)
    {
        if (m_full) return true;
        if (isPlain(o) && !PyTuple_Check(o) && !PyList_Check(o)) return value(o);
        // A list that contains itself, or very deep nesting, ends in a RecursionError instead of
        // exhausting the C stack.
        if (Py_EnterRecursiveCall(" while flattening property data")) return false;
        bool ok = false;
        if (PyTuple_Check(o) || PyList_Check(o))
            ok = sequence(o);
        else if (PyObject* values = classValues(o))
        {
            ok = PyTuple_Check(values) || PyList_Check(values) ? sequence(values) : item(values);
            Py_DECREF(values);
        }
        Py_LeaveRecursiveCall();
        return ok;
    }

    bool sequence(PyObject* o)
    {
        // A copy: conversions run Python code, which may change a list.
        PyObject* items = PySequence_Tuple(o);
        if (!items) return false;
        bool ok = true;
        // The elements are borrowed from the copy, which must therefore live until the loop ends.
        for (Py_ssize_t i = 0; ok && !m_full && i < PyTuple_GET_SIZE(items); ++i) ok = item(PyTuple_GET_ITEM(items, i));
        Py_DECREF(items);
        return ok;
    }

    bool value(PyObject* o)
    {
        // The check comes before the conversion, so a surplus value of the wrong type counts as
        // surplus and raises no type error.
        if (m_values.size() >= m_expected)
        {
            m_full = true;
            return true;
        }
        T converted;
        if (!Values<T>::convert(o, converted))
        {
            // Only type errors are reworded; an OverflowError from integerOf reaches the caller
            // unchanged.
            if (PyErr_ExceptionMatches(PyExc_TypeError))
            {
                PyErr_Clear();
                PyErr_Format(Error, "Expected data of type '%s', but got '%s'", Values<T>::name,
                             PyTypeName(o).c_str());
            }
            return false;
        }
        m_values.push_back(std::move(converted));
        return true;
    }

    std::vector<T>& m_values;
    std::uint64_t m_expected;
    bool m_full = false;
};

template <typename T>
std::int64_t flattenInto(PyObject* data, std::uint64_t expected, std::vector<T>& values)
{
    return Walk<T>(values, expected).run(data);
}

} // namespace

std::string PyTypeName(PyObject* object)
{
    PyObject* name = PyType_GetName(Py_TYPE(object));
    const char* text = name ? PyUnicode_AsUTF8(name) : nullptr;
    // The text belongs to the name object, so it is copied before that is released.
    std::string result = text ? text : "?";
    Py_XDECREF(name);
    // The failure is already expressed by "?", so no error may stay pending.
    if (!text) PyErr_Clear();
    return result;
}

std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::int32_t>& values)
{
    return flattenInto(data, expected, values);
}
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<float>& values)
{
    return flattenInto(data, expected, values);
}
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<double>& values)
{
    return flattenInto(data, expected, values);
}
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::uint16_t>& values)
{
    return flattenInto(data, expected, values);
}
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::uint8_t>& values)
{
    return flattenInto(data, expected, values);
}
std::int64_t flatten(PyObject* data, std::uint64_t expected, std::vector<std::string>& values)
{
    return flattenInto(data, expected, values);
}

} // namespace PyQel
