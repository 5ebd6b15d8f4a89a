/*
 * Turns the text of environment variables into typed values and keeps a mutex-guarded list of
 * variable objects. A typed variable stores its default first, then passes the text from
 * environmentText() to the parseEnvValue overload for its type. That overload leaves the value
 * untouched when a number is malformed, so the default survives. Destruction takes a variable off
 * the list, whether or not it was added.
 */
#include "ZolUtil/EnvVar.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace ZolUtil {

namespace {

void warnNotANumber(const std::string& name, const char* text, const char* kind)
{
    std::fprintf(stderr, "WARNING: environment variable %s: \"%s\" is not %s; using the default\n",
                 name.c_str(), text, kind);
}

} // namespace

EnvVarBase::EnvVarBase(const std::string& name) : m_name(name)
{
}

EnvVarBase::~EnvVarBase()
{
    // The derived part is already gone here, so remove() may compare the pointer but must not call
    // through it.
    EnvVarRegistryImp::getInstance()->remove(this);
}

const char* EnvVarBase::environmentText()
{
    const char* text = std::getenv(m_name.c_str());
    // A variable set to empty text still counts as set, since getenv then returns "" and not null.
    m_set = text != nullptr;
    return text;
}

bool parseEnvValue(const std::string&, const char* text, std::string& value)
{
    value = text;
    return true;
}

bool parseEnvValue(const std::string&, const char* text, bool& value)
{
    const std::string s(text);
    // The comparison is exact, so "False", "no" and "" all give true.
    value = !(s == "0" || s == "false" || s == "FALSE");
    return true;
}

bool parseEnvValue(const std::string& name, const char* text, int& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // No digits leave end at text, and "12x" leaves it at the x. The INT limits matter where long
    // is wider: 3000000000 fits 64 bits but not an int.
    if (end == text || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
    {
        warnNotANumber(name, text, "an integer");
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool parseEnvValue(const std::string& name, const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE)
    {
        warnNotANumber(name, text, "a number");
        return false;
    }
    value = number;
    return true;
}

std::string formatEnvValue(const std::string& value) { return value; }
std::string formatEnvValue(bool value) { return value ? "true" : "false"; }
std::string formatEnvValue(int value) { return std::to_string(value); }

std::string formatEnvValue(double value)
{
    std::ostringstream out;
    // The stream's default is six significant digits, so 0.1234567 becomes "0.123457".
    out << value;
    return out.str();
}

EnvVarRegistryImp* EnvVarRegistryImp::getInstance()
{
    // Never destroyed: variables of libraries unloaded at exit still leave it.
    static EnvVarRegistryImp* const instance = new EnvVarRegistryImp;
    return instance;
}

void EnvVarRegistryImp::add(EnvVarBase* variable)
{
    if (!variable) return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_variables.begin(), m_variables.end(), variable) == m_variables.end())
        m_variables.push_back(variable);
}

void EnvVarRegistryImp::remove(EnvVarBase* variable)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_variables.erase(std::remove(m_variables.begin(), m_variables.end(), variable), m_variables.end());
}

std::vector<EnvVarBase*> EnvVarRegistryImp::variables() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made under the lock, so callers can walk it without holding the mutex.
    return m_variables;
}

} // namespace ZolUtil
