// qel.ObjectInfo, qel.ComponentInfo and qel.PropertyInfo: plain records of
// writable members describing one element of the file being read.
#include "PyQel.h"
#include "ReaderEngine.h"

#include <structmember.h>

#include <cstddef>

namespace PyQel {

namespace {

// The last two fields have no entry in the member table, so Python code can neither see nor change
// them. A record created from Python keeps serial 0, which describedObject refuses.
struct ObjectInfoObject
{
    PyObject_HEAD
    PyObject* name;
    PyObject* protocolName;
    unsigned int protocolVersion;
    unsigned int numComponents;
    unsigned int pad;
    // Which object of which file this describes, for accessObject.
    std::uint64_t fileSerial;
    Py_ssize_t index;
};

// The object member is None until newComponentInfo links a record. Python code can write to it, so
// C++ code must not assume its type.
struct ComponentInfoObject
{
    PyObject_HEAD
    PyObject* name;
    unsigned int numProperties;
    unsigned int flags;
    PyObject* interpretation;
    unsigned int childLevel;
    PyObject* object;
};

struct PropertyInfoObject
{
    PyObject_HEAD
    PyObject* name;
    unsigned int size;
    unsigned int type;
    unsigned int width;
    PyObject* dimensions;
    PyObject* interpretation;
    int pad;
    PyObject* component;
};

// The object members of each record, for construction, collection and deallocation.
template <typename Record> struct Members;

template <> struct Members<ObjectInfoObject>
{
    // The visitor receives the pointer by reference, so it can replace it, and the first nonzero
    // result ends the visit and is returned. A new object member of the record must be added here
    // too, or it is neither initialised, shown to the garbage collector nor released.
    template <typename Visit> static int each(ObjectInfoObject* o, Visit visit)
    {
        int r = visit(o->name);
        return r ? r : visit(o->protocolName);
    }
};

template <> struct Members<ComponentInfoObject>
{
    template <typename Visit> static int each(ComponentInfoObject* o, Visit visit)
    {
        int r = visit(o->name);
        r = r ? r : visit(o->interpretation);
        return r ? r : visit(o->object);
    }
};

template <> struct Members<PropertyInfoObject>
{
    template <typename Visit> static int each(PropertyInfoObject* o, Visit visit)
    {
        int r = visit(o->name);
        r = r ? r : visit(o->dimensions);
        r = r ? r : visit(o->interpretation);
        return r ? r : visit(o->component);
    }
};

PyObject* emptyBytes() { return PyBytes_FromStringAndSize("", 0); }

template <typename Record>
PyObject* infoNew(PyTypeObject* type, PyObject* arguments, PyObject* keywords)
{
    // Both may be null, as when the C++ functions below create a record directly.
    if ((arguments && PyTuple_GET_SIZE(arguments) > 0) || (keywords && PyDict_GET_SIZE(keywords) > 0))
    {
        PyErr_Format(PyExc_TypeError, "%s() takes no arguments", type->tp_name);
        return nullptr;
    }
    auto* self = reinterpret_cast<Record*>(type->tp_alloc(type, 0));
    if (!self) return nullptr;
    // Names and texts start empty, links None, numbers 0 (tp_alloc zeroes them).
    const int failed = Members<Record>::each(self, [](PyObject*& member) {
        member = emptyBytes();
        return member ? 0 : -1;
    });
    if (failed)
    {
        // The visit stopped at the first failed allocation, so later members are still null;
        // deallocation skips those.
        Py_DECREF(self);
        return nullptr;
    }
    return reinterpret_cast<PyObject*>(self);
}

template <typename Record>
int infoTraverse(PyObject* self, visitproc visit, void* arg)
{
    return Members<Record>::each(reinterpret_cast<Record*>(self), [&](PyObject*& member) {
        // Py_VISIT skips null members and returns a nonzero result from the lambda, which the
        // member visit then passes on to the collector.
        Py_VISIT(member);
        return 0;
    });
}

template <typename Record>
int infoClear(PyObject* self)
{
    Members<Record>::each(reinterpret_cast<Record*>(self), [](PyObject*& member) {
        // Py_CLEAR nulls the member before dropping the reference, so code that runs during the
        // release never meets a stale pointer. A second call finds nothing left to do, which lets
        // infoDealloc reuse this function after a collection.
        Py_CLEAR(member);
        return 0;
    });
    return 0;
}

template <typename Record>
void infoDealloc(PyObject* self)
{
    // Untracking comes first, so that a collection triggered while members are released does not
    // traverse a half-cleared record.
    PyObject_GC_UnTrack(self);
    infoClear<Record>(self);
    Py_TYPE(self)->tp_free(self);
}

// Calling an info object gives a new, empty one of its type.
PyObject* infoCall(PyObject* self, PyObject* arguments, PyObject* keywords)
{
    // Arguments are passed on rather than ignored, so infoNew refuses them with its usual
    // TypeError.
    return Py_TYPE(self)->tp_new(Py_TYPE(self), arguments, keywords);
}

template <typename Record>
PyObject* infoRepr(PyObject* self, const char* shortName)
{
    PyObject* name = reinterpret_cast<Record*>(self)->name;
    // Python code can delete the name or replace it with any object, so it is checked before it is
    // read as bytes.
    if (!name || !PyBytes_Check(name)) return PyUnicode_FromFormat("<INVALID %s object>", shortName);
    PyObject* text = strOf(std::string(PyBytes_AS_STRING(name), size_t(PyBytes_GET_SIZE(name))));
    if (!text) return nullptr;
    PyObject* repr = PyUnicode_FromFormat("<%s: '%U'>", shortName, text);
    Py_DECREF(text);
    return repr;
}

PyObject* objectInfoRepr(PyObject* self) { return infoRepr<ObjectInfoObject>(self, "ObjectInfo"); }
PyObject* componentInfoRepr(PyObject* self) { return infoRepr<ComponentInfoObject>(self, "ComponentInfo"); }
PyObject* propertyInfoRepr(PyObject* self) { return infoRepr<PropertyInfoObject>(self, "PropertyInfo"); }

// Empty objects become None where the record links to another info.
void setNone(PyObject*& member) { Py_SETREF(member, Py_NewRef(Py_None)); }

// A flags value of 0 makes a member writable. With T_OBJECT_EX, reading a member that was deleted
// raises AttributeError instead of giving None.
PyMemberDef objectInfoMembers[] = {
    {"name", T_OBJECT_EX, offsetof(ObjectInfoObject, name), 0, nullptr},
    {"protocolName", T_OBJECT_EX, offsetof(ObjectInfoObject, protocolName), 0, nullptr},
    {"protocolVersion", T_UINT, offsetof(ObjectInfoObject, protocolVersion), 0, nullptr},
    {"numComponents", T_UINT, offsetof(ObjectInfoObject, numComponents), 0, nullptr},
    {"pad", T_UINT, offsetof(ObjectInfoObject, pad), 0, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

PyMemberDef componentInfoMembers[] = {
    {"name", T_OBJECT_EX, offsetof(ComponentInfoObject, name), 0, nullptr},
    {"numProperties", T_UINT, offsetof(ComponentInfoObject, numProperties), 0, nullptr},
    {"flags", T_UINT, offsetof(ComponentInfoObject, flags), 0, nullptr},
    {"interpretation", T_OBJECT_EX, offsetof(ComponentInfoObject, interpretation), 0, nullptr},
    {"childLevel", T_UINT, offsetof(ComponentInfoObject, childLevel), 0, nullptr},
    {"object", T_OBJECT_EX, offsetof(ComponentInfoObject, object), 0, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

// Each type code must match the C type of its field: pad is a signed int in this record, hence
// T_INT where the object record uses T_UINT.
PyMemberDef propertyInfoMembers[] = {
    {"name", T_OBJECT_EX, offsetof(PropertyInfoObject, name), 0, nullptr},
    {"size", T_UINT, offsetof(PropertyInfoObject, size), 0, nullptr},
    {"type", T_UINT, offsetof(PropertyInfoObject, type), 0, nullptr},
    {"width", T_UINT, offsetof(PropertyInfoObject, width), 0, nullptr},
    {"dimensions", T_OBJECT_EX, offsetof(PropertyInfoObject, dimensions), 0, nullptr},
    {"interpretation", T_OBJECT_EX, offsetof(PropertyInfoObject, interpretation), 0, nullptr},
    {"pad", T_INT, offsetof(PropertyInfoObject, pad), 0, nullptr},
    {"component", T_OBJECT_EX, offsetof(PropertyInfoObject, component), 0, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

PyObject* componentInfoNew(PyTypeObject* type, PyObject* arguments, PyObject* keywords)
{
    PyObject* self = infoNew<ComponentInfoObject>(type, arguments, keywords);
    // infoNew filled this with empty bytes like the other members; None marks a missing link.
    if (self) setNone(reinterpret_cast<ComponentInfoObject*>(self)->object);
    return self;
}

PyObject* propertyInfoNew(PyTypeObject* type, PyObject* arguments, PyObject* keywords)
{
    PyObject* self = infoNew<PropertyInfoObject>(type, arguments, keywords);
    if (!self) return nullptr;
    auto* info = reinterpret_cast<PropertyInfoObject*>(self);
    setNone(info->component);
    // Python code thus finds a tuple of four numbers even in a record that describes no property.
    PyObject* dimensions = Py_BuildValue("(iiii)", 0, 0, 0, 0);
    if (!dimensions)
    {
        Py_DECREF(self);
        return nullptr;
    }
    Py_SETREF(info->dimensions, dimensions);
    return self;
}

template <typename Record>
PyTypeObject infoType(const char* name, const char* doc, PyMemberDef* members, newfunc make, reprfunc repr)
{
    // The records need garbage collection because their writable members allow cycles, such as a
    // component whose object is set to itself.
    PyTypeObject type = staticType(name, sizeof(Record), Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, doc);
    type.tp_members = members;
    type.tp_new = make;
    type.tp_repr = repr;
    type.tp_call = infoCall;
    // Size, traversal, clearing and deallocation all come from the same Record. The member table
    // passed in must hold offsets of that struct as well.
    type.tp_traverse = infoTraverse<Record>;
    type.tp_clear = infoClear<Record>;
    type.tp_dealloc = infoDealloc<Record>;
    return type;
}

// Replaces a member with a new reference; false (and the reference given up) when it is null.
bool set(PyObject*& member, PyObject* value)
{
    // The member keeps its old value, so the record stays valid for the caller to release.
    if (!value) return false;
    Py_SETREF(member, value);
    return true;
}

} // namespace

PyTypeObject ObjectInfoType = infoType<ObjectInfoObject>(
    "qel.PyQelObjectInfo", "Describes one object of the file being read.", objectInfoMembers,
    infoNew<ObjectInfoObject>, objectInfoRepr);
PyTypeObject ComponentInfoType = infoType<ComponentInfoObject>(
    "qel.PyQelComponentInfo", "Describes one component of the file being read.", componentInfoMembers,
    componentInfoNew, componentInfoRepr);
PyTypeObject PropertyInfoType = infoType<PropertyInfoObject>(
    "qel.PyQelPropertyInfo", "Describes one property of the file being read.", propertyInfoMembers,
    propertyInfoNew, propertyInfoRepr);

bool readyInfoTypes()
{
    // CPython requires a static type to be readied before use, so this must succeed before the
    // first record is made. The first failure stops the chain with its Python error set.
    return PyType_Ready(&ObjectInfoType) == 0 && PyType_Ready(&ComponentInfoType) == 0
        && PyType_Ready(&PropertyInfoType) == 0;
}

PyObject* newObjectInfo(Reader& engine, const Qel::Reader::ObjectInfo& info, std::size_t index)
{
    PyObject* self = infoNew<ObjectInfoObject>(&ObjectInfoType, nullptr, nullptr);
    if (!self) return nullptr;
    auto* o = reinterpret_cast<ObjectInfoObject*>(self);
    o->protocolVersion = info.protocolVersion;
    o->numComponents = info.numComponents;
    o->pad = info.pad;
    // The record keeps a serial and an index rather than a pointer, so describedObject can test
    // whether it still belongs to the file being read.
    o->fileSerial = engine.fileSerial();
    o->index = Py_ssize_t(index);
    // If either string can't be made, the chain stops and the partly filled record is released
    // below; null tells the caller that a Python error is set.
    if (set(o->name, bytesOf(engine.stringFromId(info.name)))
        && set(o->protocolName, bytesOf(engine.stringFromId(info.protocolName))))
        return self;
    Py_DECREF(self);
    return nullptr;
}

PyObject* newComponentInfo(Reader& engine, const Qel::Reader::ComponentInfo& info)
{
    PyObject* self = componentInfoNew(&ComponentInfoType, nullptr, nullptr);
    if (!self) return nullptr;
    auto* c = reinterpret_cast<ComponentInfoObject*>(self);
    c->numProperties = info.numProperties;
    c->flags = info.flags;
    c->childLevel = info.childLevel;
    // A component without an object skips the last step and keeps None. Otherwise a new object
    // record is built on each call, so two components of the same object link to equal but
    // separate Python records, and changing one does not affect the other.
    if (set(c->name, bytesOf(engine.stringFromId(info.name)))
        && set(c->interpretation, bytesOf(engine.stringFromId(info.interpretation)))
        && (!info.object
            || set(c->object, newObjectInfo(engine, *info.object, engine.objectIndex(info.object)))))
        return self;
    Py_DECREF(self);
    return nullptr;
}

PyObject* newPropertyInfo(Reader& engine, const Qel::Reader::PropertyInfo& info)
{
    PyObject* self = propertyInfoNew(&PropertyInfoType, nullptr, nullptr);
    if (!self) return nullptr;
    auto* p = reinterpret_cast<PropertyInfoObject*>(self);
    p->size = info.size;
    p->type = info.type;
    // The width repeats the first dimension: sizes 3, 1, 0, 0 give width 3 and dimensions (3, 1,
    // 0, 0). The two are separate members, so a later write to one leaves the other as it was.
    p->width = info.dims.xsize;
    // Linking the component also builds that component's object record, so one property can create
    // three records. A failure at any depth comes back as null through set, and releasing this
    // record releases what was already attached.
    if (set(p->name, bytesOf(engine.stringFromId(info.name)))
        && set(p->interpretation, bytesOf(engine.stringFromId(info.interpretation)))
        && set(p->dimensions,
               Py_BuildValue("(IIII)", info.dims.xsize, info.dims.ysize, info.dims.zsize, info.dims.wsize))
        && (!info.component || set(p->component, newComponentInfo(engine, *info.component))))
        return self;
    Py_DECREF(self);
    return nullptr;
}

// Finds the engine's entry for an info record that came back from Python. The result points into
// the engine's own list and must not be freed. Null means that the record does not match, and no
// Python error is set for it here.
Qel::Reader::ObjectInfo* describedObject(PyObject* info, Reader& engine)
{
    if (!PyObject_TypeCheck(info, &ObjectInfoType)) return nullptr;
    const auto* o = reinterpret_cast<const ObjectInfoObject*>(info);
    // A record from a file with another serial is refused even when its index would fit. With
    // three objects, indices 0 to 2 pass and 3 is refused; the sign is tested before the cast,
    // which would turn a negative index into a huge one.
    if (o->fileSerial == 0 || o->fileSerial != engine.fileSerial() || o->index < 0
        || size_t(o->index) >= engine.objects().size())
        return nullptr;
    return &engine.objects()[size_t(o->index)];
}

} // namespace PyQel
