/*
 * Declares sample modules in a context and turns them into archive bytes. buildSampleModule drives
 * the assembler step by step, while buildObjectsModule compiles text and then adds a regex
 * constant by hand. Both declare their symbols with archiving on and under a source name.
 * writeSampleArchive picks the symbols by that name, so it has to be called after a builder, on
 * the same context and with the same string.
 */
#include "ArchiveSample.h"
#include "ArchiveTextSample.h"

#include "compiler/NodeAssembler.h"
#include "core/Class.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/SymbolicConstant.h"
#include "core/Variable.h"
#include "exec/BorrowedThread.h"
#include "exec/Node.h"
#include "modules/ArchiveWriter.h"
#include "types/DynamicArray.h"
#include "types/NumberTypes.h"
#include "types/RegexType.h"
#include "types/VoidType.h"
#include "types/StringType.h"

#include <set>
#include <string>
#include <vector>

namespace QzTest {

using namespace Qz;

namespace {

// What the builders need of a session.
struct Ctx
{
    Context* base;
    Process* process;
    QzLangContext* context;
    // The downcast is unchecked: the context handed in must be a QzLangContext.
    Ctx(Context* c, Process* p) : base(c), process(p), context(static_cast<QzLangContext*>(c)) {}
    Name name(const char* text) const { return base->internName(text); }
};

// Declares at line `line` of the source, so that source order is known.
void at(Ctx& s, uint16_t line) { s.context->currentSourceRecord().line = line; }

Node* stringConstant(NodeAssembler& a, Ctx& s, const char* text)
{
    // The assembler makes the node for the type alone; the value is put into it afterwards. The
    // cast relies on constant() giving a DataNode.
    auto* node = static_cast<DataNode*>(a.constant(s.context->stringType));
    node->data._Pointer = s.context->stringType->allocate(text);
    return node;
}

Node* intConstant(NodeAssembler& a, Ctx& s, int32_t value)
{
    auto* node = static_cast<DataNode*>(a.constant(s.context->intType));
    node->data = Value::holding(value);
    return node;
}

// fn(<type> x[, string s = "dflt"]) = x + x, declared as the compiler does.
Function* declareTwice(NodeAssembler& a, Ctx& s, const Type* type, bool withDefault)
{
    std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>> parameters{
        new ParameterVariable(s.context, "x", type, 3)};
    if (withDefault)
        parameters.push_back(new ParameterVariable(s.context, "s", s.context->stringType, 3,
                                                   Value::holding(s.context->stringType->allocate("dflt"))));
    // Declared with a null body, because the body refers to the parameters and can be built only
    // inside the function's own scope. Frame size and body are filled in below.
    auto* function = new Function(s.context, "twice", type, int(parameters.size()), parameters.data(),
                                  static_cast<Node*>(nullptr), Function::AttrNotNative);
    a.scope()->addSymbol(function);
    a.pushScope(function, true);
    a.newStackFrame();
    NodeAssembler::SymbolList list = a.emptySymbolList();
    for (ParameterVariable* p : parameters) list.vector->push_back(p);
    // The parameters are declared after the stack frame is opened and before the body uses them;
    // closing the frame then yields the size the function needs.
    a.declareParameters(list);
    a.removeSymbolList(list);
    // Both operands have the parameter's type, so the same code yields an int addition for one
    // overload and a float addition for the other.
    Node* body = a.binaryOperator("+", a.dereferenceVariable(parameters[0]), a.dereferenceVariable(parameters[0]));
    function->setFrameSize(a.endStackFrame());
    function->setBody(body);
    a.popScope();
    return function;
}

} // namespace

void buildSampleModule(QzLangContext* context, Process* process, const char* source)
{
    Ctx s(context, process);
    // Switched on before the first declaration and off after the last, so that the whole module is
    // recorded for the archive.
    s.context->setArchiving(true);
    s.context->setAnnotate(true);
    // Lives to the end of the function, so the declarations below all count as coming from this
    // source.
    const Context::ReadingSource reading(s.context, source);
    NodeAssembler a(s.context, s.process, nullptr);
    at(s, 1);
    a.pushModuleScope(s.name("m"));
    at(s, 2);
    a.scope()->addSymbol(new SymbolicConstant(s.context, "greeting", s.context->stringType,
                                              Value::holding(s.context->stringType->allocate("hello"))));
    at(s, 3);
    a.scope()->addSymbol(new SymbolicConstant(s.context, "answer", s.context->intType, Value::holding(int32_t(42))));
    at(s, 4);
    // Two equal arrays are made here: the first just supplies the type, and the second is the
    // value.
    a.scope()->addSymbol(new SymbolicConstant(s.context, "words", s.context->stringType->newArray({"a", "bc"})->type,
                                              Value::holding(s.context->stringType->newArray({"a", "bc"}))));
    at(s, 5);
    GlobalVariable* count = a.declareGlobalVariable(s.context->intType, s.name("count"));
    at(s, 6);
    declareTwice(a, s, s.context->intType, true);
    at(s, 7);
    Function* floatTwice = declareTwice(a, s, s.context->floatType, false);
    // A value of the second overload: read back, it must bind that one, not the first of its name.
    a.scope()->addSymbol(
        new SymbolicConstant(s.context, "floaty", floatTwice->type(),
                             Value::holding(FunctionObject::allocate(floatTwice->type(), floatTwice))));
    at(s, 8);
    NodeAssembler::SymbolList none = a.emptySymbolList();
    // Leaves the class's scope open, so the two fields are added before the popScope() that closes
    // it.
    Class* point = a.declareClass("Point", none, false);
    a.removeSymbolList(none);
    point->addSymbol(new MemberVariable(s.context, "x", s.context->intType, 0, false, MemberVariable::Attribute(3)));
    point->addSymbol(
        new MemberVariable(s.context, "label", s.context->stringType, 0, false, MemberVariable::Attribute(3)));
    a.popScope();
    // Runs once both fields are there, since the generated constructor takes them as its
    // arguments, as in Point(7, "seven").
    a.generateDefaults(point);
    at(s, 9);
    // Opens a scope as well, in which the two alternatives are declared; the popScope() after them
    // returns to the module.
    a.declareVariantType("Shape");
    at(s, 10);
    a.declareVariantTagType("Circle", s.context->floatType);
    at(s, 11);
    a.declareVariantTagType("Empty", s.context->voidType);
    a.popScope();
    at(s, 12);
    a.newStackFrame();
    // Lists come from the assembler and are handed back with the matching remove call once their
    // contents have been used.
    NodeAssembler::NodeList statements = a.emptyNodeList();
    statements.vector->push_back(a.callBestFunction("print", a.newNodeList(stringConstant(a, s, "init\n"))));
    statements.vector->push_back(a.assignmentOperator("=", a.referenceVariable(count), intConstant(a, s, 3)));
    // Closing the frame with the statements makes them a function of the module, which has to be
    // called before "init" is printed and count becomes 3.
    a.endStackFrame(statements);
    a.removeNodeList(statements);
    a.popScope();
    s.context->setArchiving(false);
}

void buildObjectsModule(QzLangContext* context, Process* process, const char* source)
{
    compileTextSample(context, process, source,
                      "module: m { class: Link { int v; string label; Link next; }\n"
                      "union: Shape { Circle float | Empty | Named string | Boxed Link }\n"
                      "function: follow (string; Link l = nil) { return l.next.label; }\n"
                      "function: describe (string; Shape s = Shape.Named(\"dflt\")) { return string(s); } }");
    // Compiling a regex needs a thread. The inner block gives the borrowed one back before the
    // constant is declared.
    Object* regex;
    {
        BorrowedThread thread(process);
        regex = context->regexType->allocate(*thread, "q+z", RegexType::Extended);
    }
    // The text is compiled by now, so source and archiving are set again for this one extra
    // constant; otherwise it would not be collected with the rest of the module.
    const Context::ReadingSource reading(context, source);
    context->setArchiving(true);
    Symbol* m = context->globalModule()->findSymbol(context->internName("m"));
    m->addSymbol(new SymbolicConstant(context, "pattern", context->regexType, Value::holding(regex)));
    context->setArchiving(false);
}

std::string writeSampleArchive(Context* context, Process* process, const char* source)
{
    Ctx s(context, process);
    Archive::Writer writer(s.process, s.context);
    writer.setAnnotate(true);
    std::vector<const Symbol*> symbols;
    // Selects by source name, so symbols that another source declared in the same context stay out
    // of the archive.
    writer.collectSymbolsFromFile(s.name(source), symbols);
    // A set gives the names in byte order and without repeats, which is how the archive's name
    // table is expected to be.
    std::set<std::string> names;
    writer.collectNames(symbols, names);
    writer.add(symbols);
    writer.add(names);
    return writer.write();
}

} // namespace QzTest
