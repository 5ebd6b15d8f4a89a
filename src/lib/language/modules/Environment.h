#ifndef QZ_MODULES_ENVIRONMENT_H
#define QZ_MODULES_ENVIRONMENT_H

#include <string>
#include <vector>

namespace Qz {

// Where modules are searched and what the program was given: read once from
// QZ_MODULE_PATH and QZ_HOME on first use. The module path is QZ_MODULE_PATH
// (or ".") followed by QZ_HOME, split at ":" with empty parts dropped.
class Environment
{
  public:
    using Strings = std::vector<std::string>;

    static const Strings& modulePath();
    static void setModulePath(const Strings& directories);
    static const std::string& qzHomeLocation();
    static const Strings& programArguments();
    static void setProgramArguments(const Strings& arguments);
    // Appends the non-empty parts of a path split at "/".
    static void pathComponents(const std::string& path, Strings& out);

    // Reads the variables again: for tests that change them.
    static void reset();

  private:
    static Environment& env();

    std::string home;
    Strings path;
    Strings arguments;
};

} // namespace Qz

#endif
