// The module "introspect": documentation of the context's symbols in its
// three forms, and the list of loaded modules.

#include "LoadedModule.h"
#include "ScriptedModules.h"

#include "types/DynamicArray.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace QzTest {

namespace {

// Asks the introspect module to document symbols by qualified name and checks the text in its
// three forms: 0 is plain, 1 is HTML and 2 is Texinfo. The fixture's document() makes the native
// call and turns its outcome into a string, so a test can compare whole texts or parts of them.
// Further tests read the module list as a native array and check the errors for unknown and nil
// names. The script test repeats the list and the unknown name from script source.
class IntrospectModuleTest : public LoadedModule
{
  protected:
    IntrospectModuleTest() : LoadedModule("introspect") {}

    // Passes all three arguments, although a script may leave out the last two, which default to
    // 0. An empty name stands for the global scope.
    std::string document(const char* name, int format = 0, int indent = 0)
    {
        return text(call("document_symbol", {string(name), integer(format), integer(indent)}));
    }
};

TEST_F(IntrospectModuleTest, TheGlobalScopeListsItsNamesSortedAndIndented)
{
    const std::string text = document("");
    std::ostringstream global;
    context->globalModule()->output(global);
    // rfind from position 0 can match just at the start, so this is a prefix test: the text opens
    // with the global module's own output and a blank line.
    EXPECT_EQ(text.rfind(global.str() + "\n\n", 0), 0u) << text;

    // Types and modules among the global names, in byte order, each on a
    // line of its own indented by 4; a module's members 4 further in.
    size_t previous = 0;
    for (const char* name : {"bool", "int", "introspect", "string", "void"})
    {
        // The newlines on both sides make the match a whole line, so "int" is not found inside
        // "introspect". Each position must lie beyond the one before, which proves the order.
        const size_t at = text.find(std::string("\n    ") + name + "\n");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    EXPECT_NE(text.find("\n        introspect.document_symbol (string; "), std::string::npos);
}

TEST_F(IntrospectModuleTest, FormsOfOneSymbol)
{
    // In HTML this symbol adds no entry, which leaves an empty list.
    EXPECT_EQ(document("introspect.Text", 1), "<DL>\n</DL>\n");
    // A format outside the three, here 7, falls back to the plain form.
    EXPECT_EQ(document("introspect.document_modules", 7), document("introspect.document_modules", 0));
    EXPECT_EQ(document("introspect.Text", 0, 2).rfind("  ", 0), 0u);
    EXPECT_EQ(document("introspect.document_symbol", 2),
              "@deftypefn {Function} {} document_symbol (string; string @var{symbol}, int @var{format} = 0, "
              "int @var{indent_level} = 0)\n@end deftypefn\n\n");

    const std::string html = document("introspect", 1);
    EXPECT_EQ(html.rfind("<DL>\n<H2>", 0), 0u) << html;
    EXPECT_NE(html.find("</H2>\n\n\n<DL>\n"), std::string::npos) << html;
    EXPECT_NE(html.find("<DT><CODE>"), std::string::npos) << html;
    // The tail is 16 characters long: the members' list closes first, then the paragraph mark,
    // then the outer list.
    EXPECT_EQ(html.substr(html.size() - 16), "</DL>\n<P>\n</DL>\n");

    // One block per overload of a native function without parameter objects.
    EXPECT_EQ(document("math.atan2", 2), "@deftypefn {Function} {} atan2 (float; float, float)\n@end deftypefn\n\n"
                                         "@deftypefn {Function} {} atan2 (double; double, double)\n@end deftypefn\n\n");

    const std::string texinfo = document("introspect", 2);
    EXPECT_EQ(texinfo.rfind("@deftp {Module} introspect\n@end deftp\n\n@deftypefn {Function} {} document_modules", 0),
              0u)
        << texinfo;
}

TEST_F(IntrospectModuleTest, ModulesAreListed)
{
    const Outcome listed = call("document_modules", {});
    ASSERT_EQ(listed.error, "");
    const auto* array = static_cast<const DynamicArray*>(listed.value._Pointer);
    ASSERT_NE(array, nullptr);
    std::vector<std::string> names;
    // element(k) gives the address of the slot, and the slot holds a pointer to the string, hence
    // the pointer to a pointer.
    for (size_t k = 0; k < array->count(); ++k)
        names.push_back((*reinterpret_cast<StringType::String* const*>(array->element(k)))->text);
    // Order is left open here; the script test below fixes it.
    for (const char* name : {"math", "math_util", "runtime", "introspect"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(IntrospectModuleTest, UnknownAndNilNamesRaise)
{
    EXPECT_EQ(call("document_symbol", {string("no.such"), integer(0), integer(0)}).error,
              "no symbol with qualified name no.such exists");
    EXPECT_EQ(call("document_symbol", {nilString(), integer(0), integer(0)}).error, "nil argument to function");
}

TEST(IntrospectScriptTest, ScriptsListModulesAndCatchUnknownNames)
{
    ScriptedModules scripts;
    // The loop adds a space after each name, so the expected text ends with one.
    EXPECT_EQ(scripts.text("require introspect; string s = \"\"; "
                           "for_each (n; introspect.document_modules()) s = s + n + \" \"; s;"),
              "math runtime math_util introspect ");
    EXPECT_EQ(scripts.text("string r = \"\"; try { introspect.document_symbol(\"no.such\", 0, 0); } "
                           "catch (exception e) { r = string(e); } r;"),
              "exception: \"no symbol with qualified name no.such exists\"");
}

} // namespace

} // namespace QzTest
