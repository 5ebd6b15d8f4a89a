/*
 * Sets up simulated boards, loads the AjaOutput plug-in on top of them and looks up entries of its
 * format lists by their text. A test makes a board with board(), adjusts its features or channels
 * and passes it to LoadedAja, which installs the boards before it loads the plug-in. The boards
 * are shared state inside NTV2Script, so the log that logged() searches belongs to the installed
 * boards, not to the test's own copy.
 */
#ifndef AJA_TEST_AJABOARDS_H
#define AJA_TEST_AJABOARDS_H

#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>
#include <ZolTest/PluginLoader.h>
#include <ntv2/ScriptedBoards.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Scripted boards and the plug-in loaded over them, as the host loads it.
namespace AjaTest {

inline NTV2Script::Board board(const std::string& name, uint32_t id)
{
    NTV2Script::Board result;
    result.name = name;
    result.id = NTV2DeviceID(id);
    return result;
}

// Keep this object alive while using pointers from module() or device(), since they come from the
// loader it owns.
struct LoadedAja
{
    LoadedAja(const std::vector<NTV2Script::Board>& boards, int mode)
    {
        NTV2Script::setBoards(boards);
        plugin = std::make_unique<ZolTest::PluginLoader>("AjaOutput", mode);
    }
    ZolApp::VideoModule* module() const { return plugin->object<ZolApp::VideoModule>(); }
    ZolApp::VideoDevice* device(size_t i = 0) const { return module()->devices().at(i); }

    std::unique_ptr<ZolTest::PluginLoader> plugin;
};

inline std::vector<std::string> dataFormatNames(const ZolApp::VideoDevice* device)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < device->numDataFormats(); ++i) names.push_back(device->dataFormatAtIndex(i).description);
    return names;
}

// Index of the offered data format with this description (fails the test when absent).
inline size_t dataFormatIndex(const ZolApp::VideoDevice* device, const std::string& description)
{
    const std::vector<std::string> names = dataFormatNames(device);
    return size_t(std::find(names.begin(), names.end(), description) - names.begin());
}

// Without a match this gives numVideoFormats(), one past the last index.
inline size_t videoFormatIndex(const ZolApp::VideoDevice* device, const std::string& description)
{
    size_t i = 0;
    while (i < device->numVideoFormats() && device->videoFormatAtIndex(i).description != description) ++i;
    return i;
}

// The text must equal a whole log entry; part of one does not match.
inline bool logged(size_t board, const std::string& call)
{
    const std::vector<std::string>& log = NTV2Script::board(board).log;
    return std::find(log.begin(), log.end(), call) != log.end();
}

} // namespace AjaTest

#endif
