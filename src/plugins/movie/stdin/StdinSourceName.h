#ifndef MOVIESTDIN_STDINSOURCENAME_H
#define MOVIESTDIN_STDINSOURCENAME_H

#include <ostream>
#include <string>
#include <vector>

namespace ZolMovie {
namespace StdinFB {

// The extension that marks a source name in place of a file name.
extern const char* const sourceNameExtension;

// The frame range and rate a source name asks for.
struct FrameSettings
{
    int start = 1;
    int end = 1;
    int inc = 1;
    float fps = 24.0f;
};

// The name stem: the path without its dot and extension, reduced to its
// last path component ("dpx,start=5" for "/in/dpx,start=5.stdinfb").
std::string sourceNameStem(const std::string& path);

// The stem's items: the format name first, then key=value settings.
std::vector<std::string> sourceNameItems(const std::string& stem);

// Applies one key=value item (start, end, inc, fps; other keys are accepted
// and do nothing). An item that is not exactly one key and one value, or
// whose number lies outside the range of its type, changes nothing and is
// reported on `errors` as one "ERROR: " line naming its key.
void applySettingItem(const std::string& item, FrameSettings& settings, std::ostream& errors);

} // namespace StdinFB
} // namespace ZolMovie

#endif
