/*
 * Turns symbols into documentation strings in three formats. Each renderer sorts the symbol's
 * overload chain into a Chain, writes the kinds section by section, and for a type or module calls
 * itself on the entries of the symbol's own table. The recursive calls always pass true for `all`,
 * so a member is documented with its overloads even when the outermost call asked for a single
 * symbol. The text form alone also consults the process, for the documentation object attached to
 * the symbol. No state is kept between calls.
 */
#include "SymbolDocumentation.h"

#include "core/Alias.h"
#include "core/Class.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/SymbolTable.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"
#include "modules/Module.h"
#include "types/StringType.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace Qz {

namespace {

// The symbols of a chain by kind, in chain order; with `all` false only the
// first symbol is looked at.
struct Chain
{
    std::vector<const Symbol*> constants, variables, functions, aliases;
    const Symbol* type = nullptr;
    const Symbol* module = nullptr;

    Chain(const Symbol* first, bool all)
    {
        // With `all` false the step yields null, which ends the loop after one turn. A null
        // `first` leaves the chain empty.
        for (const Symbol* s = first; s; s = all ? s->nextOverload() : nullptr)
        {
            // The tests are independent rather than else-if, so a symbol that matches several
            // kinds is entered under each of them.
            if (dynamic_cast<const SymbolicConstant*>(s)) constants.push_back(s);
            if (dynamic_cast<const Variable*>(s)) variables.push_back(s);
            if (dynamic_cast<const Function*>(s)) functions.push_back(s);
            if (dynamic_cast<const Alias*>(s)) aliases.push_back(s);
            // Unlike the lists, type and module keep just the first match in the chain.
            if (!type && dynamic_cast<const Type*>(s)) type = s;
            if (!module && dynamic_cast<const Module*>(s)) module = s;
        }
    }
    bool typeOrModule() const { return type || module; }
};

const char* nameText(const Symbol* s) { return s->name().isNull() ? "$noname$" : s->name().c_str(); }

std::string outputOf(const Symbol* s)
{
    std::ostringstream out;
    s->output(out);
    return out.str();
}

// A null symbol gives "$noname$" like a nameless one, so callers can pass an argument type or an
// alias target without testing it.
std::string qualifiedName(const Symbol* s)
{
    const Name name = s ? s->fullyQualifiedName() : Name();
    return name.isNull() ? "$noname$" : name.str();
}

// The entries of the symbol's own table, by name (bytes; no name first).
std::vector<const Symbol*> children(const Symbol* s)
{
    std::vector<const Symbol*> out;
    if (!s->table()) return out;
    for (SymbolTable::Iterator i(s->table()); !i.atEnd(); ++i)
        out.push_back(i.symbol());
    // strcmp compares bytes, so capitals sort before small letters: "Zoo" comes ahead of "apple".
    // Missing names become "" because strcmp must not be given a null pointer. Entries with equal
    // names come out in no fixed order, as std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const Symbol* a, const Symbol* b) {
        const char* x = a->name().isNull() ? "" : a->name().c_str();
        const char* y = b->name().isNull() ? "" : b->name().c_str();
        return std::strcmp(x, y) < 0;
    });
    return out;
}

// A function's argument as Texinfo: its type, and with parameter objects the
// parameter's name and default.
std::string texiArgument(const Function* f, int i)
{
    std::string text = qualifiedName(f->argType(i));
    // Returning here keeps parameter(i) from being asked for on a function that has no parameter
    // objects.
    if (!f->hasParameterObjects()) return text;
    const ParameterVariable* p = f->parameter(i);
    text += std::string(" @var{") + nameText(p) + "}";
    if (p->hasDefault())
    {
        std::ostringstream value;
        // The default is printed by the argument's type, which knows how to read the value.
        f->argType(i)->outputValue(value, p->defaultValue(), false);
        text += " = " + value.str();
    }
    return text;
}

} // namespace

std::string textDocSymbol(Process* process, const Symbol* s, int indent, bool all)
{
    const Chain chain(s, all);
    // A negative indent counts as 0. Converted straight to size_t, -4 would become an enormous
    // length and the string could not be built.
    const std::string pad(indent > 0 ? size_t(indent) : 0, ' ');
    std::string text;
    // The output is grouped by kind in this order, whatever the order of the chain; within a kind
    // the chain order stays.
    for (const auto* section : {&chain.constants, &chain.variables, &chain.functions, &chain.aliases})
        for (const Symbol* member : *section)
            text += pad + outputOf(member) + "\n";
    if (chain.typeOrModule())
    {
        text += pad + outputOf(s);
        if (s->table())
        {
            text += "\n\n";
            // Each level goes four columns deeper: from indent 0, members start at column 4 and
            // their own members at 8.
            for (const Symbol* child : children(s))
                text += textDocSymbol(process, child, indent + 4, true);
        }
        text += "\n\n";
    }
    const Object* documentation = process->documentSymbol(s);
    // The documentation object can be of another type, so it is read as a string only after its
    // type has been checked. It belongs to `s` alone, not to the other overloads, and is added
    // without the padding.
    const auto* string = documentation ? dynamic_cast<const StringType*>(documentation->type) : nullptr;
    if (string) text += std::string("\n") + static_cast<const StringType::String*>(documentation)->text + "\n";
    return text;
}

std::string htmlDocSymbol(const Symbol* s, bool all)
{
    const Chain chain(s, all);
    // This list is opened and closed for every symbol, even if nothing is put in it, so a child's
    // text can be inserted into the parent's list with its <DL> tags balanced.
    std::string text = "<DL>\n";
    for (const auto* section : {&chain.variables, &chain.functions, &chain.aliases})
        for (const Symbol* member : *section)
            text += "<DT><CODE>" + outputOf(member) + "</CODE></DT>\n";
    if (chain.typeOrModule())
    {
        text += "<H2>" + outputOf(s) + "</H2>\n";
        if (s->table())
        {
            text += "\n\n<DL>\n";
            for (const Symbol* child : children(s))
                text += htmlDocSymbol(child, true);
            text += "</DL>\n";
        }
        text += "<P>\n";
    }
    return text + "</DL>\n";
}

std::string texiDocSymbol(const Symbol* s, bool all)
{
    const Chain chain(s, all);
    std::string text;
    for (const Symbol* member : chain.functions)
    {
        const auto* f = static_cast<const Function*>(member);
        // The parentheses hold argType(-1), a semicolon, then arguments 0 to numArgs() - 1
        // separated by commas, as in "(R; A, B)". With no arguments just "(R; )" is left.
        text += std::string("@deftypefn {Function} {} ") + nameText(f) + " (" + qualifiedName(f->argType(-1)) + "; ";
        for (int i = 0; i < f->numArgs(); ++i)
            text += (i ? ", " : "") + texiArgument(f, i);
        text += ")\n@end deftypefn\n\n";
    }
    for (const Symbol* member : chain.aliases)
        text += std::string("@deftp {Alias} ") + nameText(member) + " -> " +
                qualifiedName(static_cast<const Alias*>(member)->alias()) + "\n@end deftp\n\n";
    if (chain.typeOrModule())
    {
        // A module takes precedence when the chain holds both a module and a type.
        text += chain.module ? "@deftp {Module} " + qualifiedName(chain.module)
                             : "@deftp {Type} " + qualifiedName(chain.type);
        // The entry is closed before the children are written, so their definitions follow it
        // instead of nesting inside it.
        text += "\n@end deftp";
        if (s->table())
        {
            text += "\n\n";
            for (const Symbol* child : children(s))
                text += texiDocSymbol(child, true);
        }
        text += "\n\n";
    }
    return text;
}

} // namespace Qz
