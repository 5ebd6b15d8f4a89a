/*
 * Decides how types, symbols and evaluation-tree nodes are represented in an archive. Types are
 * sorted by how their values travel, and the stricter object tests build on that to say which
 * objects can be rebuilt. Nodes are sorted by their symbol, and those that are calls get an op
 * from callOp. The functions only inspect what they are given, and their tests run in a deliberate
 * order, since one symbol may satisfy several.
 */
#include "modules/ArchiveExpression.h"

#include "core/Class.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/PartialApplicationFunctions.h"
#include "exec/StructuralFunctions.h"
#include "modules/NameType.h"
#include "types/DynamicArrayType.h"
#include "types/RegexType.h"
#include "types/StringType.h"

#include <typeinfo>

namespace Qz {
namespace Archive {

ValueForm valueForm(const Type* type)
{
    // These refusals come before the class tests, so a pattern or reference type gets no form
    // whatever else it is.
    if (!type || type->isPattern() || type->isTypeVariable() || type->isReferenceType()) return ValueForm::None;
    if (dynamic_cast<const NameType*>(type)) return ValueForm::None;
    if (dynamic_cast<const PrimitiveType*>(type)) return ValueForm::Inline;
    if (dynamic_cast<const Class*>(type) || dynamic_cast<const FunctionType*>(type) ||
        dynamic_cast<const VariantType*>(type) || dynamic_cast<const VariantTagType*>(type))
        return ValueForm::Object;
    return ValueForm::None;
}

bool isWrittenClass(const Symbol* symbol)
{
    const auto* type = dynamic_cast<const Class*>(symbol);
    // The exact type comparison turns away types derived from Class, which the cast alone would
    // accept. A null symbol gives false.
    return type && typeid(*type) == typeid(Class) && !type->nebulous();
}

bool isInPlacePayloadType(const Type* type)
{
    return dynamic_cast<const StringType*>(type) || dynamic_cast<const DynamicArrayType*>(type) ||
           dynamic_cast<const FunctionType*>(type) || isWrittenClass(type);
}

bool isArchivedObjectType(const Type* type)
{
    if (!type || !type->isArchivable()) return false;
    if (const auto* tag = dynamic_cast<const VariantTagType*>(type))
    {
        if (typeid(*tag) != typeid(VariantTagType)) return false;
        const Type* payload = tag->representationType();
        // A tag without payload passes whatever its representation type. Otherwise the payload
        // must be raw bytes or an object that can be rebuilt in place; regexes are accepted on
        // their own below but not as payloads.
        return !tag->hasPayload() || valueForm(payload) == ValueForm::Inline || isInPlacePayloadType(payload);
    }
    return isInPlacePayloadType(type) || (dynamic_cast<const RegexType*>(type) && typeid(*type) == typeid(RegexType));
}

bool isPlainMember(const Symbol* symbol)
{
    const auto* member = dynamic_cast<const MemberVariable*>(symbol);
    return member && typeid(*member) == typeid(MemberVariable) && !member->hidden() &&
           dynamic_cast<const Class*>(member->scope());
}

const Function* owningFunction(const Symbol* symbol)
{
    // The search starts at the symbol's scope, so a function is not its own owner and the nearest
    // enclosing one wins.
    for (const Symbol* s = symbol->scope(); s; s = s->scope())
        if (const auto* function = dynamic_cast<const Function*>(s)) return function;
    return nullptr;
}

ExpressionKind expressionKind(const Node* node)
{
    const Symbol* symbol = node->symbol;
    if (dynamic_cast<const Function*>(symbol)) return ExpressionKind::Call;
    if (isPlainMember(symbol) && node->numArgs() == 1) return ExpressionKind::MemberVariable;
    // Members that failed the test above stop here, before the variable and constant tests can
    // claim them. A null symbol fails every cast and ends as unencodable too.
    if (dynamic_cast<const MemberVariable*>(symbol)) return ExpressionKind::Unencodable;
    if (dynamic_cast<const StackVariable*>(symbol)) return ExpressionKind::StackVariable;
    if (dynamic_cast<const GlobalVariable*>(symbol)) return ExpressionKind::GlobalVariable;
    if (const auto* type = dynamic_cast<const Type*>(symbol); type && valueForm(type) != ValueForm::None)
        return ExpressionKind::Constant;
    return ExpressionKind::Unencodable;
}

bool isDispatched(const Function* function)
{
    return dynamic_cast<const MemberFunction*>(function) || dynamic_cast<const Interface*>(function->scope());
}

OpCode callOp(const Node* node)
{
    // The cast is unchecked: call this only for nodes that expressionKind reports as calls.
    const auto* function = static_cast<const Function*>(node->symbol);
    if (dynamic_cast<const NoOp*>(function)) return OpNoOp;
    if (dynamic_cast<const Curry*>(function) || dynamic_cast<const DynamicPartialEvaluate*>(function) ||
        dynamic_cast<const DynamicPartialApplication*>(function))
        return OpPartialCall;
    const MachineRep* rep = node->type() ? node->type()->machineRep() : nullptr;
    // Being a method is not enough: the node must also run through one of its type's dispatching
    // entries. A method called in another way goes on to the tests below.
    if (rep && isDispatched(function) && (node->func == rep->callMethod || node->func == rep->invokeInterface))
        return OpMethodCall;
    const size_t n = node->numArgs();
    // Free variables are passed as arguments too: a function with 2 arguments and 1 free variable
    // needs 3 on the node to count as exact.
    if (n != size_t(function->numArgs() + function->numFreeVariables()) || function->isPolymorphic() ||
        function->hasPattern() || function->hasRepeatingPattern())
        return OpCall;
    // Types are compared by identity, free variables included. One missing argument or differing
    // type makes it a general call.
    for (size_t i = 0; i < n; ++i)
        if (!node->arg(i) || node->arg(i)->type() != function->argType(int(i))) return OpCall;
    return OpExactCall;
}

} // namespace Archive
} // namespace Qz
