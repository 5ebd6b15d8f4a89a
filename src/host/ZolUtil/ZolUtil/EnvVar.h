#ifndef ZOLUTIL_ENVVAR_H
#define ZOLUTIL_ENVVAR_H

#include <mutex>
#include <string>
#include <vector>

namespace ZolUtil {

// An environment variable read once, when the object is constructed
// (normally when the library that declares it is loaded).
class EnvVarBase
{
  public:
    explicit EnvVarBase(const std::string& name);
    // Leaves the registry, so that unloading a library leaves no stale entry.
    virtual ~EnvVarBase();
    EnvVarBase(const EnvVarBase&) = delete;
    EnvVarBase& operator=(const EnvVarBase&) = delete;

    const std::string& name() const { return m_name; }
    // Whether the environment held the variable.
    bool isSet() const { return m_set; }
    virtual std::string valueAsString() const = 0;
    virtual std::string defaultAsString() const = 0;

  protected:
    // The variable's text, or null when it is not set.
    const char* environmentText();

  private:
    std::string m_name;
    bool m_set = false;
};

// Text to value. bool: "0", "false" and "FALSE" are false, any other text
// true. int and double: the whole text must be a number in range, otherwise
// a "WARNING: " line names the variable and the default is kept.
bool parseEnvValue(const std::string& name, const char* text, std::string& value);
bool parseEnvValue(const std::string& name, const char* text, bool& value);
bool parseEnvValue(const std::string& name, const char* text, int& value);
bool parseEnvValue(const std::string& name, const char* text, double& value);

std::string formatEnvValue(const std::string& value);
std::string formatEnvValue(bool value);
std::string formatEnvValue(int value);
std::string formatEnvValue(double value);

// A typed variable: T is std::string, bool, int or double.
template <typename T>
class RegEnvVar : public EnvVarBase
{
  public:
    RegEnvVar(const std::string& name, const T& defaultValue)
        : EnvVarBase(name), m_default(defaultValue), m_value(defaultValue)
    {
        if (const char* text = environmentText())
            parseEnvValue(name, text, m_value);
    }

    const T& value() const { return m_value; }
    const T& defaultValue() const { return m_default; }
    operator const T&() const { return m_value; }

    std::string valueAsString() const override { return formatEnvValue(m_value); }
    std::string defaultAsString() const override { return formatEnvValue(m_default); }

  private:
    T m_default;
    T m_value;
};

// The process-wide list of registered variables, in the order they were added.
class EnvVarRegistryImp
{
  public:
    static EnvVarRegistryImp* getInstance();

    // Adding a variable twice keeps one entry.
    void add(EnvVarBase* variable);
    void add(EnvVarBase& variable) { add(&variable); }
    void remove(EnvVarBase* variable);
    // The registered variables; they stay valid while their libraries are loaded.
    std::vector<EnvVarBase*> variables() const;

  private:
    EnvVarRegistryImp() = default;

    mutable std::mutex m_mutex;
    std::vector<EnvVarBase*> m_variables;
};

} // namespace ZolUtil

#endif
