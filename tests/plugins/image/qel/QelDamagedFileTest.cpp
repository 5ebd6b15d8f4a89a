// fmt_qel over damaged and hostile image objects: each read fails with one
// clear IOException naming the file, and hands back no buffers.
#include "ImageFiles.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

using namespace QelImageTest;
using ZolFB::FrameBufferIO;

namespace {

Component& plane(Object& object) { return object.components[2]; }

void removeValue(Object& object, const std::string& name)
{
    std::vector<Value>& values = plane(object).values;
    for (auto v = values.begin(); v != values.end(); ++v)
        if (v->name == name)
        {
            values.erase(v);
            return;
        }
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(QelDamagedFile, HostileImageObjectsFailWithTheReason)
{
    struct Case
    {
        const char* name;
        std::function<void(Object&)> damage;
        std::string reason;
    };
    const Case cases[] = {
        {"pixels one short",
         [](Object& o) {
             Value& pixels = valueOf(o, "RGB", "pixels");
             pixels.elements -= 1;
         },
         "17 bytes of pixels for a plane of 18 bytes"},
        {"pixels one too many", [](Object& o) { valueOf(o, "RGB", "pixels").elements += 1; },
         "19 bytes of pixels for a plane of 18 bytes"},
        {"negative size", [](Object& o) { valueOf(o, "RGB", "size") = ints("size", {-1, 2}); },
         "pixels of a plane without a width and a height"},
        {"huge size", [](Object& o) { valueOf(o, "RGB", "size") = ints("size", {1 << 30, 1 << 30}); },
         "need more than the limit of 16 GiB"},
        {"wide size", [](Object& o) { valueOf(o, "RGB", "size") = ints("size", {1 << 30, 2}); },
         "bytes of pixels for a plane of"},
        {"no size", [](Object& o) { removeValue(o, "size"); }, "pixels of a plane without a width and a height"},
        {"one size value", [](Object& o) { valueOf(o, "RGB", "size") = ints("size", {3}); },
         "pixels of a plane without a width and a height"},
        {"no channels", [](Object& o) { removeValue(o, "channels"); },
         "pixels of a plane without a data type or channels"},
        {"unset data type", [](Object& o) { valueOf(o, "RGB", "dataType") = ints("dataType", {11}); },
         "pixels of a plane without a data type or channels"},
        {"unknown data type", [](Object& o) { valueOf(o, "RGB", "dataType") = ints("dataType", {-4}); },
         "pixels of a plane without a data type or channels"},
        {"unknown orientation", [](Object& o) { valueOf(o, "RGB", "orientation") = ints("orientation", {9}); },
         "plane orientation 9 is unknown"},
        {"negative padding", [](Object& o) { valueOf(o, "RGB", "scanlinePadding") = ints("scanlinePadding", {-8}); },
         "frame buffer: invalid shape"},
        {"pixels of another type",
         [](Object& o) {
             Value& pixels = valueOf(o, "RGB", "pixels");
             pixels.type = Qel::Short;
             pixels.elements = 9;
         },
         "pixels of type short for a plane of 8-bit unsigned"},
    };
    ZolTest::PluginLoader plugin("fmt_qel");
    const auto& io = *plugin.object<FrameBufferIO>();
    ZolTest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object object = byteImage("RGB", 3, 2);
        c.damage(object);
        const std::string path = dir.file("damaged.qel");
        writeObjects(path, Qel::Writer::BINARYQEL, {object});
        FrameBufferIO::FrameBufferVector fbs;
        const auto start = std::chrono::steady_clock::now();
        const std::string message = ZolTest::messageOf<ZolFB::IOException>([&] {
            io.readImages(fbs, path, FrameBufferIO::ReadRequest());
        });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(message.rfind("QEL: cannot read " + path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(fbs.empty());
    }
}

TEST(QelDamagedFile, EveryTruncationFailsAndKeepsTheCallersBuffer)
{
    ZolTest::PluginLoader plugin("fmt_qel");
    const auto& io = *plugin.object<FrameBufferIO>();
    ZolTest::TempDir dir;
    const std::string whole = dir.file("whole.qel");
    writeObjects(whole, Qel::Writer::BINARYQEL, {byteImage("RGB", 3, 2), byteImage("YA", 2, 2)});
    const std::string bytes = fileBytes(whole);
    const std::string cut = dir.file("cut.qel");
    for (size_t length = 1; length < bytes.size(); length += 7)
    {
        SCOPED_TRACE(length);
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, length);
        ZolFB::FrameBuffer mine;
        FrameBufferIO::FrameBufferVector fbs = {&mine};
        EXPECT_NE(ZolTest::messageOf<ZolFB::IOException>([&] { io.readImages(fbs, cut, {}); }),
                  ZolTest::noException);
        ASSERT_EQ(fbs.size(), 1u);
        EXPECT_EQ(fbs[0], &mine);
    }
}
