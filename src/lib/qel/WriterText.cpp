// The writer's text form: paths of objects and components as nested blocks,
// one line per property, names quoted where the scanner would not read them back.

#include "Qel/Writer.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace Qel {

namespace {

const char* const keywords[] = {"as", "int", "half", "bool", "byte", "QELa", "float", "short", "double", "string"};

bool isWordCharacter(unsigned char c) { return (c < 128 && std::isalnum(c)) || c == '_'; }

bool allOf(const std::string& s, size_t from, int (*test)(int))
{
    for (size_t i = from; i < s.size(); ++i)
        if (!test(static_cast<unsigned char>(s[i]))) return false;
    return from < s.size();
}

// A word the scanner reads as a number: digits, 0x and hexadecimal digits,
// digits with an exponent, or nan (with 0x and hexadecimal digits).
bool scansAsNumber(const std::string& s)
{
    if (allOf(s, 0, isdigit)) return true;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && allOf(s, 2, isxdigit)) return true;
    if (s.compare(0, 3, "nan") == 0 && (s.size() == 3 || (s.compare(3, 2, "0x") == 0 && allOf(s, 5, isxdigit))))
        return true;
    const size_t e = s.find_first_of("eE");
    return e != std::string::npos && e > 0 && s.find_first_not_of("0123456789") == e && allOf(s, e + 1, isdigit);
}

bool isBareWord(const std::string& s)
{
    if (s.empty() || scansAsNumber(s)) return false;
    for (const char* keyword : keywords)
        if (s == keyword) return false;
    for (unsigned char c : s)
        if (!isWordCharacter(c)) return false;
    return true;
}

// Extents as the text writes them: none for a single value per element,
// else the list up to the last extent that is not 0.
std::string extentsText(const Dimensions& d)
{
    const std::uint32_t extents[4] = {d.xsize, d.ysize, d.zsize, d.wsize};
    int last = 3;
    while (last >= 0 && extents[last] == 0)
        --last;
    if (last < 0 || (last == 0 && extents[0] < 2)) return "";
    bool gap = false;
    for (int i = 0; i < last; ++i)
        gap = gap || extents[i] == 0;
    const int count = gap ? 4 : last + 1;
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(extents[i]);
    return text + "]";
}

// A floating value that the scanner reads back as the same number.
std::string floatText(double value, const char* format)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    // Integral values beyond 32 bits would read as truncated integer constants.
    if (std::strpbrk(buffer, ".en") == nullptr && std::fabs(value) > 2147483647.0) std::strcat(buffer, ".");
    return buffer;
}

} // namespace

void Writer::writeQuotedString(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s)
    {
        switch (c)
        {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if ((c >= 1 && c < 32) || c == 127)
            {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                out += octal;
            }
            else
                out += char(c);
        }
    }
    out += '"';
    writeText(out);
}

void Writer::writeMaybeQuotedString(const std::string& s)
{
    if (isBareWord(s))
        writeText(s);
    else
        writeQuotedString(s);
}

void Writer::writeObjectLine(size_t objectIndex)
{
    const ObjectHeader& object = m_objects[objectIndex];
    writeMaybeQuotedString(lookup(object.name));
    writeText(" : ");
    writeMaybeQuotedString(lookup(object.protocolName));
    writeFormatted(" (%u)\n{\n", object.protocolVersion);
}

void Writer::openComponents(const std::vector<std::string>& stack, size_t from)
{
    for (size_t depth = from; depth < stack.size(); ++depth)
    {
        writeIndent(4 * (depth + 1));
        writeMaybeQuotedString(stack[depth]);
        writeText("\n");
        writeIndent(4 * (depth + 1));
        writeText("{\n");
    }
}

void Writer::closeComponents(const std::vector<std::string>& stack, size_t downTo)
{
    for (size_t depth = stack.size(); depth-- > downTo;)
    {
        writeIndent(4 * (depth + 1));
        writeText("}\n");
    }
}

void Writer::writeTextProperty(const PropertyHeader& property, const PropertyPath& path, const void* data)
{
    if (!m_lastPath || m_lastPath->objectIndex != path.objectIndex)
    {
        if (m_lastPath)
        {
            closeComponents(m_lastPath->componentStack, 0);
            writeText("}\n\n");
        }
        writeObjectLine(path.objectIndex);
        openComponents(path.componentStack, 0);
    }
    else
    {
        const std::vector<std::string>& previous = m_lastPath->componentStack;
        const std::vector<std::string>& current = path.componentStack;
        size_t depth = 0;
        while (depth < previous.size() && depth < current.size() && previous[depth] == current[depth])
            ++depth;
        if (depth != previous.size() || depth != current.size())
        {
            closeComponents(previous, depth);
            writeText("\n");
            openComponents(current, depth);
        }
    }
    m_lastPath = &path;

    writeIndent(4 * (1 + path.componentStack.size()));
    writeText(typeName(property.type));
    writeText(extentsText(property.dims));
    writeText(" ");
    writeMaybeQuotedString(lookup(property.name));
    const std::string& interpretation = lookup(property.interpretation);
    if (!interpretation.empty())
    {
        writeText(" as ");
        writeMaybeQuotedString(interpretation);
    }
    writeText(" =");
    writeTextValues(property, data);
    writeText("\n");
}

void Writer::writeTextValues(const PropertyHeader& property, const void* data)
{
    const std::uint64_t perElement = elementSize(property.dims);
    const std::uint64_t count = std::uint64_t(property.size) * perElement;
    if (count == 0)
    {
        writeText(" [ ]");
        return;
    }
    if (count > 1) writeText(" [");
    if (perElement > 1) writeText(" [");
    const auto* value = static_cast<const unsigned char*>(data);
    const size_t valueSize = dataSizeInBytes(property.type);
    for (std::uint64_t i = 0; i < count; ++i, value += valueSize)
    {
        if (i > 0 && perElement > 1 && i % perElement == 0) writeText(" ] [");
        if (property.type == String)
        {
            std::uint32_t index;
            std::memcpy(&index, value, sizeof index);
            writeText(" ");
            writeQuotedString(lookup(index));
        }
        else if (property.type == Boolean)
            writeFormatted(" %d", int(*value));
        else
        {
            const std::pair<double, DataType> number = asNumber(value, property.type);
            if (number.second == Int)
                writeFormatted(" %d", int(number.first));
            else
                writeText(" " + floatText(number.first, number.second == Double ? "%.18g" : "%.9g"));
        }
    }
    if (perElement > 1) writeText(" ]");
    if (count > 1) writeText(" ]");
}

} // namespace Qel
