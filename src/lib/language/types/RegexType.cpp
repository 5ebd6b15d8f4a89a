/*
 * Wraps the C library's matcher in a garbage-collected language object. A regex is created empty
 * by newObject(), given its pattern and then compiled; compileForm() is the one place that fills
 * the compiled form, for scripts and archives alike. matches(), smatch() and search() all go
 * through exec(), which turns library errors into language exceptions. The compiled form is
 * outside the collector's care, so release() must run once for it: from the finalizer,
 * deleteObject() or a recompile. A process-wide, locked registry tracks the forms that are held.
 */
#include "types/RegexType.h"

#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/GarbageCollector.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"
#include "types/RegexRepetitions.h"

#include <cstring>
#include <mutex>
#include <new>
#include <ostream>
#include <unordered_set>
#include <vector>

namespace Qz {

namespace {

constexpr const char* errorPrefix = "Regular exression error: ";

// The flags that choose how an expression compiles.
constexpr int compileBits = RegexType::Extended | RegexType::IgnoreCase | RegexType::NoSub | RegexType::NoSpec;

// The C library's compile flags for the language's.
int compileFlags(int flags)
{
    // NoSpec has no counterpart here, as compileForm() carries it out by escaping the pattern.
    // Unmapped bits fall away.
    int mapped = 0;
    if (flags & RegexType::Extended) mapped |= REG_EXTENDED;
    if (flags & RegexType::IgnoreCase) mapped |= REG_ICASE;
    if (flags & RegexType::NoSub) mapped |= REG_NOSUB;
    return mapped;
}

// Match flags reuse the numbers of compile flags: 1 is NotBOL here and Extended in compileFlags().
// A regex's stored flags must therefore not be passed in.
int execFlags(int flags)
{
    int mapped = 0;
    if (flags & RegexType::NotBOL) mapped |= REG_NOTBOL;
    if (flags & RegexType::NotEOL) mapped |= REG_NOTEOL;
    return mapped;
}

// Every compiled form that a regex object holds.
class CompiledForms
{
  public:
    // The form is zeroed and listed before it is compiled, so a failed compilation has to take it
    // out again with drop().
    regex_t* make()
    {
        auto* form = new regex_t();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_forms.insert(form);
        return form;
    }
    // Frees the regex_t itself; what regcomp attached to it must already have been released with
    // regfree.
    void drop(regex_t* form)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_forms.erase(form);
        }
        delete form;
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_forms.size();
    }

  private:
    std::mutex m_mutex;
    std::unordered_set<regex_t*> m_forms;
};

CompiledForms& compiledForms()
{
    // Allocated once and never destroyed, so a regex released late in process exit still finds the
    // registry and its mutex.
    static auto* forms = new CompiledForms;
    return *forms;
}

// Runs when the collector frees a regex nothing refers to any more.
void finalizeRegex(void* object, void*) { static_cast<RegexType::Regex*>(object)->release(); }

void registerFinalizer(RegexType::Regex* regex, bool on)
{
    // Only a block of the collector can carry a finalizer.
    if (GC_base(regex) != regex) return;
    GC_register_finalizer_no_order(regex, on ? finalizeRegex : nullptr, nullptr, nullptr, nullptr);
}

} // namespace

RegexType::Regex::Regex(const Class* instanceClass) : ClassInstance(instanceClass) {}

RegexType::Regex::Regex(const Class* instanceClass, Thread& thread, const char* text, int compileWith)
    : ClassInstance(instanceClass)
{
    if (!text) return;
    pattern = text;
    compile(thread, compileWith);
}

RegexType::Regex::~Regex() { release(); }

// Clearing the pointer makes a second call harmless, which matters because both the destructor and
// compileForm() call this without checking.
void RegexType::Regex::release()
{
    if (!compiled) return;
    regfree(compiled);
    compiledForms().drop(compiled);
    compiled = nullptr;
}

void RegexType::Regex::compile(Thread& thread, int compileWith)
{
    if (const int code = compileForm(compileWith)) throwError(thread, code, nullptr);
}

// The old form is given up first, so after a failure the regex is uncompiled but already holds the
// new flags.
int RegexType::Regex::compileForm(int compileWith)
{
    release();
    flags = compileWith;
    const std::string literal = (flags & NoSpec) ? literalPattern(pattern.c_str(), flags) : std::string();
    const char* text = (flags & NoSpec) ? literal.c_str() : pattern.c_str();
    // The test sees the escaped text: with NoSpec and Extended, "a++" has become "a\+\+" and
    // passes, while the same pattern as an expression is refused before regcomp sees it.
    if (stacksRepetitions(text, flags & Extended)) return REG_BADRPT;
    regex_t* form = compiledForms().make();
    const int code = regcomp(form, text, compileFlags(flags));
    if (code != 0)
    {
        // The C library leaves the compiled form empty but may have taken memory.
        regfree(form);
        compiledForms().drop(form);
        return code;
    }
    compiled = form;
    // Registered after success, since an uncompiled regex has nothing to release. Compiling again
    // just sets the same finalizer anew.
    registerFinalizer(this, true);
    return 0;
}

int RegexType::Regex::exec(Thread& thread, const char* text, size_t length, regmatch_t* positions, size_t count,
                           int matchFlags) const
{
    if (!compiled) throwError(thread, "the expression is not compiled");
    // The bounds of the text travel in the first position, so the matcher
    // never measures the text itself.
    regmatch_t whole[1];
    // A caller that wants no positions still needs one slot, because REG_STARTEND reads the bounds
    // from it. With positions given, the caller's first entry is overwritten by the bounds before
    // matching.
    regmatch_t* slots = count ? positions : whole;
    slots[0].rm_so = 0;
    slots[0].rm_eo = regoff_t(length);
    const int code =
        regexec(compiled, text, count ? count : 1, slots, execFlags(matchFlags) | REG_STARTEND);
    // No match is an ordinary false; any other non-zero code becomes an exception.
    if (code != 0 && code != REG_NOMATCH) throwError(thread, code, compiled);
    return code == 0;
}

bool RegexType::Regex::matches(Thread& thread, const char* text, int matchFlags) const
{
    return exec(thread, text, std::strlen(text), nullptr, 0, matchFlags);
}

bool RegexType::Regex::smatch(Thread& thread, const char* text, int matchFlags, regmatch_t* positions,
                              size_t count) const
{
    requirePositions(thread);
    return exec(thread, text, std::strlen(text), positions, count, matchFlags);
}

bool RegexType::Regex::search(Thread& thread, const char* text, size_t length, regmatch_t* positions,
                              size_t count) const
{
    return exec(thread, text, length, positions, count, 0);
}

// An uncompiled regex passes this check and is reported by exec() with its own message.
void RegexType::Regex::requirePositions(Thread& thread) const
{
    if (compiled && (flags & NoSub))
        throwError(thread, "compiled with NoSub, the expression reports no positions");
}

RegexType::RegexType(Context* context, const char* name) : Class(context, name, nullptr) {}

// If compilation throws, the new object is simply left to the collector; it holds no compiled form
// by then.
RegexType::Regex* RegexType::allocate(Thread& thread, const char* pattern, int flags) const
{
    auto* regex = static_cast<Regex*>(newObject());
    regex->pattern = pattern;
    regex->compile(thread, flags);
    return regex;
}

// The object is built inside collector memory, so it must not be freed with delete.
Object* RegexType::newObject() const
{
    void* block = GarbageCollector::allocate(sizeof(Regex));
    if (!block) throw AllocationFailureException(nullptr);
    return new (block) Regex(this);
}

void RegexType::deleteObject(Object* object) const
{
    if (!object) return;
    auto* regex = static_cast<Regex*>(object);
    // The finalizer is taken off before the destructor runs; otherwise the collector could later
    // call release() on a destroyed object.
    registerFinalizer(regex, false);
    regex->~Regex();
}

void RegexType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    const auto* regex = valuePointer ? ValueAccess::load<Regex*>(valuePointer) : nullptr;
    if (!regex)
    {
        out << "nil";
        return;
    }
    StringType::outputQuotedString(out, regex->pattern, '"');
    out << 'r';
}

void RegexType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    const auto* regex = *static_cast<const Regex* const*>(valuePointer);
    if (!regex->compiled) throw UnarchivableObjectException(nullptr);
    // The pattern goes out as the script wrote it, not in its NoSpec-escaped form, since reading
    // it back escapes it again. The size includes the terminator.
    writer.writeBytes(regex->pattern.c_str(), regex->pattern.size() + 1);
    // Only the bits that choose how it compiles and matches mean anything.
    writer.writeU32(uint32_t(regex->flags & compileBits));
}

void RegexType::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    auto* regex = *static_cast<Regex**>(valuePointer);
    regex->pattern = reader.readText().c_str();
    const uint32_t flags = reader.readU32();
    // The compile bits add up to 23, so a stored 8 or 32 ends the read here. The mask in
    // serialize() keeps such bits from being written.
    if (flags & ~uint32_t(compileBits)) reader.fail("ERROR: bad regex flags " + std::to_string(flags));
    // There is no thread to raise a language exception in, hence compileForm() and the reader's
    // own failure path.
    if (const int code = regex->compileForm(int(flags)))
        reader.fail("ERROR: bad regex in archive: " + errorText(code, nullptr));
}

void RegexType::reconstitute(Archive::Reader&, Object*) const {}

void RegexType::freeze()
{
    // The flag is cleared after the base class has finished, so it ends up off whatever that step
    // sets.
    Class::freeze();
    clearTypeFlags(AtomicFlag);
}

std::string RegexType::errorText(int code, const regex_t* compiled)
{
    // The first call has no buffer and just returns the size needed; the second one fills the
    // text.
    const size_t size = regerror(code, compiled, nullptr, 0);
    std::vector<char> text(size + 1, '\0');
    regerror(code, compiled, text.data(), text.size());
    return text.data();
}

void RegexType::throwError(Thread& thread, int code, const regex_t* compiled)
{
    throwError(thread, errorText(code, compiled));
}

void RegexType::throwError(Thread& thread, const std::string& text)
{
    const std::string message = errorPrefix + text;
    if (const Class* exceptionClass = thread.process->context->exceptionClass())
        thread.exception = ExceptionType::newException(exceptionClass, message);
    throw ProgramException(thread, message, thread.exception);
}

size_t RegexType::compiledCount() { return compiledForms().count(); }

const RegexType* RegexType::of(Thread& thread)
{
    auto* context = dynamic_cast<QzLangContext*>(thread.process->context);
    // The context's regexType must be set before scripts can create a regex; a context of another
    // kind ends here too.
    if (!context || !context->regexType) throw UnresolvableSymbolException(nullptr);
    return context->regexType;
}

std::string RegexType::literalPattern(const char* text, int flags)
{
    // In the basic syntax "\+" and "\?" are operators, so + and ? must stay bare there: "a.b+"
    // becomes "a\.b\+" when extended but "a\.b+" when basic.
    const char* special = (flags & Extended) ? ".[]()*+?{}|^$\\" : ".[]*^$\\";
    std::string literal;
    for (const char* p = text; *p; ++p)
    {
        if (std::strchr(special, *p)) literal += '\\';
        literal += *p;
    }
    return literal;
}

} // namespace Qz
