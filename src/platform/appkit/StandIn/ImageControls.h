#ifndef STANDIN_IMAGECONTROLS_H
#define STANDIN_IMAGECONTROLS_H

#include <string>
#include <vector>

// What a test sets of the stand-in's image classes.
namespace StandIn {

// The list NSImage's imageUnfilteredFileTypes gives: defaultImageFileTypes()
// until a test sets another.
std::vector<std::string> defaultImageFileTypes();
std::vector<std::string> imageFileTypes();
void setImageFileTypes(const std::vector<std::string>& types);

// While on, every image loaded from a file has first a drawing-only
// representation (as a vector format's image would), then its bitmap.
bool leadingDrawingRepresentation();
void setLeadingDrawingRepresentation(bool on);

} // namespace StandIn

#endif
