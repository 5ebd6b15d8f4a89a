#ifndef RAW_RAWPROCESSOR_H
#define RAW_RAWPROCESSOR_H

#include <libraw.h>

#include <memory>
#include <string>

namespace ZolFB {

// One LibRaw decoder for one file, on the heap (it is large), recycled when
// it goes. A failing step throws IOException "RAW: cannot read "<path>": <LibRaw's reason>".
class RawProcessor
{
  public:
    explicit RawProcessor(const std::string& path);
    ~RawProcessor();
    RawProcessor(const RawProcessor&) = delete;
    RawProcessor& operator=(const RawProcessor&) = delete;

    LibRaw& libRaw() { return *m_raw; }
    libraw_data_t& data() { return m_raw->imgdata; }

    void open();
    // Unpacks and develops the image (the thumbnail too, when there is one).
    void process();
    [[noreturn]] void fail(const std::string& reason) const;

  private:
    void check(int status) const;

    std::string m_path;
    std::unique_ptr<LibRaw> m_raw;
};

} // namespace ZolFB

#endif
