#include "core/Context.h"

#include "core/Symbol.h"
#include "exec/GarbageCollector.h"

#include <cstring>
#include <new>

namespace Qz {

Context::Context(const char* first, const char* second)
    : m_globalModule(nullptr), m_archiving(false), m_annotate(false), m_unresolvedType(nullptr), m_nilType(nullptr)
{
    GarbageCollector::init();
    m_secondName = internName(second ? second : "");
    m_firstName = internName(first ? first : "");
    // The root scope: a scope symbol with the empty name.
    m_globalModule = new Namespace(this, "");
}

Context::~Context() { delete m_globalModule; }

void* Context::operator new(size_t bytes)
{
    GarbageCollector::registerCurrentThread();
    void* p = GC_MALLOC_UNCOLLECTABLE(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Context::operator delete(void* p) { GC_FREE(p); }

void Context::separateName(Name name, std::vector<Name>& parts) const
{
    if (m_globalModule->findSymbol(name))
    {
        parts.push_back(name);
        return;
    }
    const char* text = name.c_str();
    const size_t length = name.size();
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == '.')
        {
            if (i > start) parts.push_back(internName(std::string_view(text + start, i - start)));
            start = i + 1;
        }
    }
}

std::string Context::encodeName(Name name) const
{
    static const struct
    {
        char byte;
        const char* word;
    } words[] = {{' ', "_"},       {'!', "Bang_"},    {'"', "Quote_"},   {'#', "Pound_"},  {'$', "Dollar_"},
                 {'%', "PCent_"},  {'&', "Amp_"},     {'\'', "SQuote_"}, {'(', "BParen_"}, {')', "EParen_"},
                 {'*', "Star_"},   {'+', "Plus_"},    {',', "Comma_"},   {'-', "Minus_"},  {'.', "__"},
                 {'/', "Slash_"},  {':', "Colon_"},   {';', "SColon_"},  {'<', "LT_"},     {'=', "EQ_"},
                 {'>', "GT_"},     {'?', "QMark_"},   {'@', "At_"},      {'[', "BSB_"},    {'\\', "BSlash_"},
                 {']', "ESB_"},    {'^', "Caret_"},   {'`', "Tick_"},    {'{', "BCB_"},    {'|', "Pipe_"},
                 {'}', "ECB_"},    {'~', "Tilde_"}};
    std::string out;
    const char* text = name.c_str();
    for (size_t i = 0, n = name.size(); i < n; ++i)
    {
        const char* word = nullptr;
        for (const auto& w : words)
            if (w.byte == text[i]) word = w.word;
        if (word)
            out += word;
        else
            out += text[i];
    }
    return out;
}

} // namespace Qz
