// Strings: conversions, concatenation, comparison, the member functions
// counted in characters, printing, and the native interface, each as call
// nodes on both thread kinds.

#include "ThreadRunTest.h"

#include "types/DynamicArray.h"
#include "types/StringType.h"
#include "types/Utf8Text.h"

#include <gc/gc_inline.h>
#include <utf8.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using String = StringType::String;

// Each operation is called as a node on constant operands, with global functions found through
// call and members through member. An error that is no language error shows up merely as the text
// in foreign. Where the kind of exception matters, the test calls the compiled twin as well and
// sees the C++ exception itself.
class StringTypeTest : public ThreadRunTest
{
  protected:
    // A null text makes a nil string, which is not the same as the empty string that str("")
    // gives.
    Node* str(const char* text) { return builder.object(s, text ? s->allocate(text) : nullptr); }
    Node* call(const char* name, std::vector<const Type*> types, std::initializer_list<Node*> args)
    {
        return builder.callOf(name, types, args);
    }
    // Members are looked up in the string type, and the string they work on is the first argument,
    // so each type list begins with s.
    Node* member(const char* name, std::vector<const Type*> types, std::initializer_list<Node*> args)
    {
        const Function* f = TreeBuilder::overload(s, name, types);
        EXPECT_NE(f, nullptr) << name;
        return builder.call(f, args);
    }
    DynamicArray* arrayOf(const std::vector<const char*>& texts)
    {
        auto* array = static_cast<DynamicArray*>(strings->newObject());
        array->resize(texts.size());
        for (size_t k = 0; k < texts.size(); ++k)
        {
            String* element = texts[k] ? s->allocate(texts[k]) : nullptr;
            // The element is the address of a slot in the array. What is copied into it is the
            // pointer to the string, not its characters, and a null text leaves a nil element.
            std::memcpy(array->element(k), &element, sizeof element);
        }
        return array;
    }

    // Calls the declaration's compiled twin on a thread of the process.
    template <typename R, typename... A>
    R twin(const Function* f, A... args)
    {
        EXPECT_NE(f, nullptr);
        Thread* thread = process->newApplicationThread();
        // The pointer is cast to a signature deduced from the arguments, with the thread in front.
        // The argument types must therefore be exactly those of the twin, which is why callers
        // write int32_t(6) and name the result type themselves.
        return reinterpret_cast<R (*)(Thread&, A...)>(f->compiledFunction())(*thread, args...);
    }

    // What the tests see of an error that is no language error.
    const std::string foreign = "(no exception object)";
    const StringType* s = context->stringType;
    const Type* strings = context->arrayType(context->stringType, 1, 0);
    const Type* i = context->intType;
};

TEST_F(StringTypeTest, ValuesConvertToTheirTexts)
{
    EXPECT_EQ(text(call("string", {i}, {builder.constant(-5)})), "-5");
    EXPECT_EQ(text(call("string", {i}, {builder.constant(2147483647)})), "2147483647");
    // The value is minus 2 to the power of 40, so it would not survive a passage through 32 bits.
    EXPECT_EQ(text(call("string", {context->int64Type}, {builder.constantOf(context->int64Type, -int64_t(1099511627776))})),
              "-1099511627776");
    // Bytes are unsigned in the language: the bits of -56 read as 256 - 56 = 200.
    EXPECT_EQ(text(call("string", {context->byteType}, {builder.constantOf(context->byteType, int8_t(-56))})), "200");
    EXPECT_EQ(text(call("string", {context->boolType}, {builder.boolean(true)})), "true");
    EXPECT_EQ(text(call("string", {context->floatType}, {builder.constantOf(context->floatType, 1.5f)})),
              "1.500000");
    // Converting a nil string gives the text "nil" and raises no error, unlike the conversions
    // from text to number.
    EXPECT_EQ(text(call("string", {s}, {str(nullptr)})), "nil");
    const Type* c = context->charType;
    EXPECT_EQ(text(call("string", {c}, {builder.constantOf(c, int32_t(0x1f600))})), "\xf0\x9f\x98\x80");
    // 0xd800 is a surrogate, which UTF-8 cannot encode, so the encoder's own exception ends the
    // call.
    EXPECT_EQ(error(call("string", {c}, {builder.constantOf(c, int32_t(0xd800))})), foreign);
    EXPECT_EQ(text(call("string", {}, {})), "");
    const std::string big = text(call("string", {context->doubleType}, {builder.constantOf(context->doubleType, 1e300)}));
    // There are 301 digits before the point, and ".000000" adds 7 characters. Only the first two
    // digits are compared, since 1e300 has no exact double.
    EXPECT_EQ(big.size(), 301u + 7u);
    EXPECT_EQ(big.substr(0, 2), "10");
    EXPECT_EQ(big.substr(301), ".000000");
    const std::string largest =
        text(call("string", {context->doubleType}, {builder.constantOf(context->doubleType, DBL_MAX)}));
    // The largest double has 309 digits before the point, which makes this the longest text for a
    // finite positive value.
    EXPECT_EQ(largest.size(), 309u + 7u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    void* opaque = reinterpret_cast<void*>(uintptr_t(0x1234));
    const Function* ofOpaque = nullptr;
    // The overload is searched by the name of its parameter type. The comma expression resolves
    // each candidate first, so that its argument type can be asked for after that.
    for (Symbol* f = context->globalModule()->findSymbol(context->lookupName("string")); f; f = f->nextOverload())
        if (auto* fn = dynamic_cast<Function*>(f); fn && fn->numArgs() == 1 && (fn->resolve(), true) &&
                                                   fn->argType(0)->name().str() == "?opaque")
            ofOpaque = fn;
    ASSERT_NE(ofOpaque, nullptr);
    EXPECT_EQ(text(builder.call(ofOpaque, {builder.object(context->objectType, opaque)})), "<#opaque 0x1234>");
    EXPECT_EQ(error(builder.call(ofOpaque, {builder.object(context->objectType, nullptr)})),
              "nil argument to function");
}

TEST_F(StringTypeTest, TextsConvertToNumbersAndBool)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit. Text
    // without any number gives 0, not an error.
    EXPECT_EQ(value(call("int", {s}, {str("  42abc")})), 42);
    EXPECT_EQ(value(call("int", {s}, {str("abc")})), 0);
    EXPECT_EQ(result(call("double", {s}, {str("2.5x")}))._double, 2.5);
    EXPECT_EQ(result(call("float", {s}, {str("-0.25")}))._float, -0.25f);
    // Nothing but the exact text "true" counts as true; the capital letter and the digit both give
    // false.
    const struct
    {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"True", false}, {"1", false}, {"", false}};
    for (const auto& k : bools)
        EXPECT_EQ(result(call("bool", {s}, {str(k.text)}))._bool, k.value) << k.text;
    EXPECT_EQ(error(call("int", {s}, {str(nullptr)})), "nil argument to function");
}

TEST_F(StringTypeTest, ConcatenationAndComparison)
{
    // Concatenation takes a nil operand as the text "nil", while comparison with == refuses it.
    EXPECT_EQ(text(call("+", {s, s}, {str("a"), str(nullptr)})), "anil");
    EXPECT_EQ(text(call("+", {s, s}, {str("ab"), str("cd")})), "abcd");
    EXPECT_EQ(error(call("==", {s, s}, {str("a"), str(nullptr)})), "nil argument to function");
    EXPECT_TRUE(result(call("==", {s, s}, {str("x"), str("x")}))._bool);
    EXPECT_TRUE(result(call("!=", {s, s}, {str("x"), str("y")}))._bool);
    // Both operands are one node and thus one string object, which must not count as different.
    Node* same = str("x");
    EXPECT_FALSE(result(call("!=", {s, s}, {same, same}))._bool);
    const struct
    {
        const char* a;
        const char* b;
        // A text that is the beginning of another sorts before it. The accented letter sorts after
        // "z", as its code 233 is greater than 122.
        int sign;
    } orders[] = {{"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"x", "x", 0}, {"\xc3\xa9", "z", 1}};
    for (const auto& k : orders)
    {
        const int v = value(call("compare", {s, s}, {str(k.a), str(k.b)}));
        // The result is reduced to -1, 0 or 1, because the table fixes the sign and not the size.
        EXPECT_EQ((v > 0) - (v < 0), k.sign) << k.a << " " << k.b;
    }
    EXPECT_EQ(value(call("compare", {s, s}, {str("ab"), str("abc")})), -1);
    EXPECT_EQ(value(call("compare", {s, s}, {str("abc"), str("ab")})), 1);
    // Malformed text raises the decoder's own error, a foreign one to the engine.
    EXPECT_EQ(error(call("compare", {s, s}, {str("\xff"), str("a")})), foreign);
    EXPECT_THROW(twin<int32_t>(TreeBuilder::overload(context->globalModule(), "compare", {s, s}), s->allocate("\xff"),
                               s->allocate("a")),
                 utf8::invalid_utf8);
}

TEST_F(StringTypeTest, AssignmentsRebindTheVariable)
{
    // This local pointer plays the part of a string variable, and the reference node holds its
    // address, so the assignments write straight into it.
    void* variable = s->allocate("ab");
    const Type* r = s->referenceType();
    ASSERT_NE(r, nullptr);
    Node* at = builder.object(r, &variable);
    // The call runs once on each kind of thread, so "c" is appended twice: "ab" becomes "abc" and
    // then "abcc".
    onBothThreads(call("+=", {r, s}, {at, str("c")}));
    EXPECT_STREQ(static_cast<String*>(variable)->text, "abcc");
    String* other = s->allocate("z");
    onBothThreads(call("=", {r, s}, {at, builder.object(s, other)}));
    // Plain assignment stores the pointer to the other string and makes no copy of it.
    EXPECT_EQ(variable, other);
}

TEST_F(StringTypeTest, MembersCountCharacters)
{
    // The accented letter takes two bytes, so the text has 6 bytes but 5 characters, and index 1
    // gives its code 233.
    const char* hello = "h\xc3\xa9llo";
    EXPECT_EQ(value(member("size", {s}, {str(hello)})), 5);
    EXPECT_EQ(value(member("[]", {s, i}, {str(hello), builder.constant(1)})), 233);
    EXPECT_EQ(value(member("[]", {s, i}, {str("abc"), builder.constant(-1)})), 'c');
    // For three characters the valid indexes run from -3 to 2, so 3 and -4 are the nearest ones
    // outside.
    for (int outside : {3, -4})
        EXPECT_EQ(error(member("[]", {s, i}, {str("abc"), builder.constant(outside)})), "out of range");
    // A character at a byte that is no lead byte ends with an error.
    EXPECT_EQ(error(member("[]", {s, i}, {str("a\x80z"), builder.constant(1)})), foreign);
    EXPECT_THROW(twin<int32_t>(TreeBuilder::overload(s, "[]", {s, i}), s->allocate("a\x80z"), int32_t(1)),
                 utf8::invalid_utf8);
    // The result is a character index: the first "l" is at byte 3 but is character 2. Empty search
    // text is found at 0, and missing text gives -1.
    EXPECT_EQ(value(member("contains", {s, s}, {str(hello), str("l")})), 2);
    EXPECT_EQ(value(member("contains", {s, s}, {str("abc"), str("")})), 0);
    EXPECT_EQ(value(member("contains", {s, s}, {str("abc"), str("x")})), -1);
    // Length 0 means up to the end, and a negative length leaves off that many characters at the
    // end, so {1, -1} gives "ell". A negative start counts from the end, and too great a length is
    // cut. A start equal to the size gives the empty text.
    const struct
    {
        int start;
        int length;
        const char* text;
    } pieces[] = {{1, 0, "ello"}, {1, -1, "ell"}, {-3, 2, "ll"}, {2, 100, "llo"}, {0, 0, "hello"}, {5, 1, ""}};
    for (const auto& k : pieces)
        EXPECT_EQ(text(member("substr", {s, i, i}, {str("hello"), builder.constant(k.start), builder.constant(k.length)})),
                  k.text)
            << k.start << "," << k.length;
    EXPECT_EQ(text(member("substr", {s, i, i}, {str(hello), builder.constant(1), builder.constant(2)})),
              "\xc3\xa9l");
    // Start 6 lies beyond the end of five characters, which is an error, while start 5 in the
    // table above is not.
    EXPECT_EQ(error(member("substr", {s, i, i}, {str("hello"), builder.constant(6), builder.constant(1)})), foreign);
    EXPECT_THROW(twin<void*>(TreeBuilder::overload(s, "substr", {s, i, i}), s->allocate("hello"), int32_t(6),
                             int32_t(1)),
                 utf8::not_enough_room);
    // Just the first match is replaced, and empty search text matches at the front, so the new
    // text is put before the rest.
    const struct
    {
        const char* from;
        const char* search;
        const char* with;
        const char* text;
    } replaced[] = {{"aXbXc", "X", "-", "a-bXc"}, {"abc", "", "-", "-abc"}, {"abc", "x", "-", "abc"}};
    for (const auto& k : replaced)
        EXPECT_EQ(text(member("replace", {s, s, s}, {str(k.from), str(k.search), str(k.with)})), k.text);
    // The value for "ab" follows from that for "a": 97 * 16 + 98 = 1650. The native hash below has
    // to agree with the member.
    const struct
    {
        const char* text;
        int hash;
    } hashes[] = {{"", 0}, {"a", 97}, {"ab", 1650}};
    for (const auto& k : hashes)
        EXPECT_EQ(value(member("hash", {s}, {str(k.text)})), k.hash) << k.text;
    EXPECT_EQ(s->allocate("ab")->hash(), 1650u);
    for (Node* nil : {member("size", {s}, {str(nullptr)}), member("hash", {s}, {str(nullptr)}),
                      member("contains", {s, s}, {str("a"), str(nullptr)})})
        EXPECT_EQ(error(nil), "nil argument to function");
}

TEST_F(StringTypeTest, SplitAndJoin)
{
    const Type* yes = context->boolType;
    using Pieces = std::vector<std::string>;
    // With sequence false, empty pieces are dropped. With true, those at the front and in the
    // middle are kept, but the one after a last delimiter is not, so "a,,b," gives three pieces.
    // An empty delimiter leaves the text whole, and empty text gives no pieces.
    const struct
    {
        const char* text;
        const char* delimiter;
        bool sequence;
        Pieces pieces;
    } splits[] = {
        {"a,,b,", ",", false, {"a", "b"}}, {"a,,b,", ",", true, {"a", "", "b"}}, {",a", ",", true, {"", "a"}},
        {"", ",", true, {}},               {"abc", "", false, {"abc"}},           {"abc", "", true, {"abc"}},
        {"a::b", "::", true, {"a", "b"}},  {"", ",", false, {}},
    };
    for (const auto& k : splits)
        EXPECT_EQ(stringElements(member("split", {s, s, yes}, {str(k.text), str(k.delimiter), builder.boolean(k.sequence)})),
                  k.pieces)
            << k.text << " by " << k.delimiter << (k.sequence ? " as a sequence" : "");
    const Function* join = TreeBuilder::overload(s, "join", {strings, s});
    ASSERT_NE(join, nullptr);
    auto joined = [&](const std::vector<const char*>& texts, const char* separator) {
        return builder.call(join, {builder.object(strings, arrayOf(texts)), str(separator)});
    };
    EXPECT_EQ(text(joined({"a", "b", "c"}, "-")), "a-b-c");
    EXPECT_EQ(text(joined({}, "-")), "");
    // A nil element is joined as the text "nil", whereas a nil array is an error.
    EXPECT_EQ(text(joined({"a", nullptr}, "+")), "a+nil");
    EXPECT_EQ(error(builder.call(join, {builder.object(strings, nullptr), str("-")})), "nil argument to function");
}

TEST_F(StringTypeTest, PrintingAndTheQuotedForm)
{
    std::ostringstream captured;
    context->setOutput(captured);
    onBothThreads(call("print", {s}, {str("h\xc3\xa9")}));
    onBothThreads(call("print", {s}, {str(nullptr)}));
    // Output must be turned away from the local stream before the test ends, or the context would
    // keep a reference to a destroyed object.
    context->setOutput(std::cout);
    // Each text appears twice, once for each kind of thread, and a nil string prints as "nil".
    EXPECT_EQ(captured.str(), "h\xc3\xa9h\xc3\xa9nilnil");
    std::ostringstream quoted;
    String* bytes = s->allocate("A\n\"\\\x1b");
    // The address of the variable holding the string is passed, not the string itself.
    s->outputValue(quoted, &bytes, false);
    EXPECT_EQ(quoted.str(), "\"A\\n\\\"\\\\u001b\"");
}

TEST_F(StringTypeTest, NativeInterface)
{
    String* a = s->allocate("abc");
    // The characters lie in memory that the collector does not scan for pointers, so text bytes
    // that look like an address keep nothing alive.
    EXPECT_EQ(collectorKindOf(a->text), GC_I_PTRFREE);
    EXPECT_TRUE(*a == "abc");
    EXPECT_TRUE(*a != *s->allocate("abd"));
    // Here the smaller text gives a positive result, the reverse of the language's compare
    // function, so the sign cannot be carried over from one to the other.
    EXPECT_GT(a->compare("abd"), 0);
    EXPECT_THROW((void)(*a == static_cast<const char*>(nullptr)), NilArgumentException);
    // Two of the three bytes are taken, and the result is terminated after them.
    a->setn("xyz", 2);
    EXPECT_STREQ(a->text, "xy");
    EXPECT_EQ(s->allocate("h\xc3\xa9")->numChars(), 2);
    EXPECT_STREQ(static_cast<String*>(s->newObject())->text, "");
    // The last character is cut off after two of its three bytes and still counts as one, which
    // makes two with the "a".
    EXPECT_EQ(UTF8len("a\xe2\x82"), 2);
    std::vector<std::string> tokens;
    // Runs of blanks, also at the front and the end, give no empty tokens.
    UTF8tokenize(tokens, "  a b  c ", " ");
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace

} // namespace QzTest
