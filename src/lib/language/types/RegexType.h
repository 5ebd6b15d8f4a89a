#ifndef QZ_TYPES_REGEXTYPE_H
#define QZ_TYPES_REGEXTYPE_H

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "types/StringType.h"

#include <regex.h>

#include <cstddef>
#include <iosfwd>
#include <string>

namespace Qz {

class Thread;

// The language's type "regex": compiled POSIX regular expressions that
// scripts match, capture with and replace with. Errors of the C library's
// matcher become language exceptions whose message begins
// "Regular exression error: " (so spelled, as scripts expect it).
class RegexType : public Class
{
  public:
    // The language's flag values. Compile flags are mapped onto the C
    // library's (its NoSub is 8, its 4 is the newline mode); other bits are
    // never handed on.
    enum Flags
    {
        Basic = 0,
        Extended = 1,
        IgnoreCase = 2,
        NoSub = 4,
        NoSpec = 16,
        NotBOL = 1,
        NotEOL = 2
    };

    // A regex object: its pattern text and the C library's compiled form,
    // which a finalizer releases when the object is collected. The compiled
    // form lives in malloc memory listed by the type (see compiledCount), so
    // that the leak checker, which does not read the collected heap, sees
    // what live regexes hold.
    class Regex : public ClassInstance
    {
      public:
        explicit Regex(const Class* instanceClass);
        // A null pattern leaves the object uncompiled.
        Regex(const Class* instanceClass, Thread& thread, const char* pattern, int flags);
        ~Regex();
        Regex(const Regex&) = delete;
        Regex& operator=(const Regex&) = delete;

        // Stores the flags and compiles the stored pattern with them.
        void compile(Thread& thread, int flags);
        // The same without a thread: 0, or the C library's error code with
        // the regex left uncompiled.
        int compileForm(int flags);
        // Whether the expression matches somewhere in the text.
        bool matches(Thread& thread, const char* text, int matchFlags) const;
        // The same, filling up to `count` positions: the whole match, then
        // each sub-expression. The regex error when compiled with NoSub,
        // whose positions the matcher never writes.
        bool smatch(Thread& thread, const char* text, int matchFlags, regmatch_t* positions, size_t count) const;
        // Matches the `length` bytes at `text` as a text of its own (the
        // matcher reads no further), with positions as smatch fills them.
        bool search(Thread& thread, const char* text, size_t length, regmatch_t* positions, size_t count) const;
        // The number of sub-expressions; 0 when not compiled.
        size_t groupCount() const { return compiled ? compiled->re_nsub : 0; }
        // Raises the regex error unless positions are reported.
        void requirePositions(Thread& thread) const;
        // Releases the compiled form, if any.
        void release();

        StringType::Text pattern;
        regex_t* compiled = nullptr;
        int flags = 0;

      private:
        int exec(Thread& thread, const char* text, size_t length, regmatch_t* positions, size_t count,
                 int matchFlags) const;
    };

    RegexType(Context* context, const char* name);

    // A new compiled regex of this type.
    Regex* allocate(Thread& thread, const char* pattern, int flags) const;

    void load() override;
    // The pattern text, zero-ended, and the compile flags as a u32; an
    // uncompiled regex has no archive form. Read back, the regex is compiled,
    // and a pattern or flags it cannot be compiled with end the read.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    void deserialize(Archive::Reader& reader, void* valuePointer) const override;
    void reconstitute(Archive::Reader& reader, Object* object) const override;
    // An uncompiled regex with the empty pattern.
    Object* newObject() const override;
    void deleteObject(Object* object) const override;
    using Type::outputValue;
    // nil, or the pattern quoted and followed by r: "ab+"r.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // Regex objects hold pointers: never pointer-free.
    void freeze() override;

    // The regex error for a code of the C library, with its text.
    [[noreturn]] static void throwError(Thread& thread, int code, const regex_t* compiled);
    // The C library's text for an error code.
    static std::string errorText(int code, const regex_t* compiled);
    // The regex error with our own text.
    [[noreturn]] static void throwError(Thread& thread, const std::string& text);

    // How many compiled forms regex objects hold now, in every context.
    static size_t compiledCount();

    // The regex type of the thread's language context.
    static const RegexType* of(Thread& thread);

    // The pattern that matches the text literally under these compile
    // flags: every character special to that syntax escaped.
    static std::string literalPattern(const char* text, int flags);
};

} // namespace Qz

#endif
