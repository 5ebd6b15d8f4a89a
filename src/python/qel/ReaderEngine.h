#ifndef PYQEL_READERENGINE_H
#define PYQEL_READERENGINE_H

#include "PyQel.h"

#include <cstdint>
#include <vector>

namespace PyQel {

// The library reader behind a qel.Reader instance: it turns each callback of
// the library into a call of the instance's method of that name, and hands
// the library buffers of the property's type for its values.
class Reader : public Qel::Reader
{
  public:
    Reader(unsigned mode, PyObject* self) : Qel::Reader(mode), m_mode(mode), m_self(self) {}

    unsigned mode() const { return m_mode; }
    // True while the library parses for this reader: a file must not be
    // opened, closed or the reader replaced from the callbacks.
    bool busy() const { return m_busy; }
    // Identifies the file open now, unique in the process; 0 when none is.
    std::uint64_t fileSerial() const { return m_fileSerial; }

    bool openFile(const char* path);
    bool access(ObjectInfo& info);
    void closeFile();

    // The position of `info` among the file's objects.
    std::size_t objectIndex(const ObjectInfo* info);

    Reply object(const std::string& name, const std::string& protocol, unsigned protocolVersion,
                 const ObjectInfo& info) override;
    Reply component(const std::string& name, const std::string& interpretation, const ComponentInfo& info) override;
    Reply property(const std::string& name, const std::string& interpretation, const PropertyInfo& info) override;
    void* data(const PropertyInfo& info, size_t bytes) override;
    void dataRead(const PropertyInfo& info) override;

  private:
    // Calls the instance's method with `arguments` (a new reference, taken);
    // a raised exception fails the parse and stays pending. Returns the
    // truth of the result.
    bool callBack(const char* method, PyObject* arguments);
    PyObject* values(const PropertyInfo& info);
    void emptyBuffers();

    unsigned m_mode;
    PyObject* m_self; // the instance served, not owned
    bool m_busy = false;
    bool m_accessing = false;
    std::uint64_t m_fileSerial = 0;
    std::size_t m_indexHint = 0;
    std::vector<float> m_floats;
    std::vector<double> m_doubles;
    std::vector<std::int32_t> m_ints;
    std::vector<std::uint16_t> m_shorts;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace PyQel

#endif
