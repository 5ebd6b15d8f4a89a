/*
 * Makes exceptions usable as objects of the language: it creates, prints and destroys the
 * instances and declares the functions that programs call on them. A run-time error becomes such
 * an instance by copying its message and its frames, so the instance does not depend on the C++
 * exception afterwards. Loading registers the reference type first, then the class's own
 * operators, and then the try, catch and throw functions in the enclosing scope.
 */
#include "exec/ExceptionType.h"

#include "compiler/QzLangContext.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/TryCatch.h"
#include "types/StringType.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace Qz {

namespace {

using F = Function;

} // namespace

// The array type's name comes from the language context, so that it matches the registered type;
// the literal serves only a context of another kind or one without a string type.
std::string ExceptionType::stringArrayName() const
{
    auto* langContext = dynamic_cast<QzLangContext*>(context());
    if (!langContext || !langContext->stringType) return "string[]";
    return langContext->arrayType(langContext->stringType, 1, 0)->fullyQualifiedName().str();
}

ExceptionType::Exception::Exception(const Class* instanceClass) : ClassInstance(instanceClass) {}

std::string ExceptionType::Exception::backtraceAsString() const
{
    return Qz::Exception::backtraceAsString(Thread::Backtrace(backtrace.begin(), backtrace.end()));
}

ExceptionType::ExceptionType(Context* context, Class* base) : Class(context, "exception", base) {}

// Returns null for a null class and throws bad_alloc when no memory is left. The message may be a
// view without a terminating zero, as it is copied by length.
ExceptionType::Exception* ExceptionType::newException(const Class* instanceClass, std::string_view message)
{
    if (!instanceClass) return nullptr;
    // Takes the larger size, so that both the C++ object and the fields of a derived class fit:
    // with 64 and 96 bytes, 96 are allocated.
    const size_t bytes = std::max(sizeof(Exception), instanceClass->objectSize());
    void* block = GarbageCollector::allocate(bytes);
    if (!block) throw std::bad_alloc();
    auto* object = new (block) Exception(instanceClass);
    object->message.assign(message.data(), message.size());
    return object;
}

// The message goes through the other overload, and a null class gives null here too, before any
// frames are copied.
ExceptionType::Exception* ExceptionType::newException(const Class* instanceClass, const Qz::Exception& error)
{
    Exception* object = newException(instanceClass, error.what());
    if (object) object->backtrace.assign(error.backtrace().begin(), error.backtrace().end());
    return object;
}

Object* ExceptionType::newObject() const { return newException(this, ""); }

// The instance was built by placement new, so its destructor is called by hand before the block is
// given back.
void ExceptionType::deleteObject(Object* object) const
{
    auto* exception = static_cast<Exception*>(object);
    exception->~Exception();
    ClassInstance::deallocate(exception);
}

void ExceptionType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // The argument points to the variable that holds the instance, so a null address and a null
    // variable both print nil.
    const auto* object = valuePointer ? *static_cast<const Exception* const*>(valuePointer) : nullptr;
    if (!object)
    {
        out << "nil";
        return;
    }
    out << "exception: ";
    StringType::outputQuotedString(out, object->message, '"');
}

void ExceptionType::freeze()
{
    Class::freeze();
    // Cleared after the base's freeze, so the flag ends up off whatever the base did. An instance
    // holds frames that point to symbols and nodes.
    clearTypeFlags(AtomicFlag);
}

void ExceptionType::load()
{
    using namespace TryCatch;
    Context* c = context();
    auto* reference = new ReferenceType(c, "exception&", this);
    // Added before the declarations below, which refer to the reference type by its name.
    addSymbol(reference);
    // Both strings stay in locals because the declarations use pointers into them.
    const std::string self = fullyQualifiedName().str();
    const std::string ref = reference->fullyQualifiedName().str();
    const char* e = self.c_str();
    const char* r = ref.c_str();
    // Constructors, conversions and operators are the class's own; print and
    // the functions of try, catch and throw are visible beside the class.
    Symbol* enclosing = scope() ? scope() : c->globalModule();
    Symbol* into = this;
    // Captures the target by reference, so changing it below sends the later declarations to the
    // enclosing scope.
    auto declare = [&](const char* name, NodeFunc func, unsigned attributes, auto... items) {
        into->addSymbol(new Function(c, name, func, attributes, items..., F::DeclEnd));
    };
    declare("exception", nodeFunc(construct), 0, F::DeclReturn, e);
    declare("exception", nodeFunc(BaseFunctions::dereference), 0x68, F::DeclReturn, e, F::DeclArgs, r);
    declare("exception", nodeFunc(stringCast), 0x60, F::DeclReturn, e, F::DeclArgs, "string");
    declare("=", nodeFunc(BaseFunctions::assign), 0x3, F::DeclReturn, r, F::DeclArgs, r, e);
    declare("==", nodeFunc(equals), 0x65, F::DeclReturn, "bool", F::DeclArgs, e, e);
    into = enclosing;
    declare("print", nodeFunc(TryCatch::print), 0, F::DeclReturn, "void", F::DeclArgs, e);
    declare("__try", nodeFunc(qz__try), 0, F::DeclReturn, "void", F::DeclArgs, "?", "?", F::DeclOptional, "?varargs");
    declare("__catch", nodeFunc(qz__catch), 0, F::DeclReturn, "bool", F::DeclArgs, "?", "?");
    declare("__catch_all", nodeFunc(qz__catch_all), 0, F::DeclReturn, "bool", F::DeclArgs, "?");
    declare("__exception", nodeFunc(qz__exception), 0, F::DeclReturn, "object");
    // The two overloads separate an exception from any other object by the argument's type.
    declare("__throw", nodeFunc(qz__throw_exception), 0, F::DeclReturn, "void", F::DeclArgs, e);
    declare("__throw", nodeFunc(qz__throw), 0, F::DeclReturn, "void", F::DeclArgs, "object");
    declare("__rethrow", nodeFunc(qz__rethrow), 0, F::DeclReturn, "void");
    // Added directly, as the helper makes plain functions and these two are members.
    addSymbol(new MemberFunction(c, "copy", nodeFunc(TryCatch::copy), 0x60, F::DeclReturn, "object", F::DeclArgs, e,
                                 F::DeclEnd));
    addSymbol(new MemberFunction(c, "backtrace", nodeFunc(TryCatch::backtrace), 0, F::DeclReturn,
                                 stringArrayName().c_str(), F::DeclArgs, e, F::DeclEnd));
}

} // namespace Qz
