#ifndef QEL_TEST_EXAMPLEMODEL_H
#define QEL_TEST_EXAMPLEMODEL_H

// A description with every data type, nested components, matrices, strings
// that need quoting and an empty property, and the writer calls that write it.

#include <Qel/Format.h>
#include <Qel/Writer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QelTest {

struct Property
{
    std::vector<std::string> path; // object, components...
    std::string name;
    Qel::DataType type;
    std::uint32_t size;
    Qel::Dimensions dims;
    std::string interpretation;
    std::string data; // machine-order values; String values are indices into `strings`
};

// The texts of the String property, in order.
extern const std::vector<std::string> strings;

std::vector<Property> model();

// Writes `properties` (in the order of `model()`: grouped by object) with
// `writer`, already opened, up to the end of the data.
void writeModel(Qel::Writer& writer, const std::vector<Property>& properties);

} // namespace QelTest

#endif
