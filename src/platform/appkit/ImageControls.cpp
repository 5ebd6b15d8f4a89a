/*
 * Holds two process-wide settings, a mutex-guarded list of image file type names that starts as
 * the default one and an atomic flag, read and replaced through free functions.
 */
#include "StandIn/ImageControls.h"

#include <atomic>
#include <mutex>

namespace StandIn {

namespace {

std::mutex typesMutex;
std::vector<std::string> types = defaultImageFileTypes();
std::atomic<bool> leadingDrawing{false};

} // namespace

std::vector<std::string> defaultImageFileTypes() { return {"tiff", "tif", "TIFF", "'TIFF'", "png", "jpg", "jpeg"}; }

std::vector<std::string> imageFileTypes()
{
    std::lock_guard<std::mutex> lock(typesMutex);
    // The copy is made under the lock, so the caller can walk it while another thread replaces the
    // list.
    return types;
}

void setImageFileTypes(const std::vector<std::string>& newTypes)
{
    std::lock_guard<std::mutex> lock(typesMutex);
    types = newTypes;
}

bool leadingDrawingRepresentation() { return leadingDrawing; }

void setLeadingDrawingRepresentation(bool on) { leadingDrawing = on; }

} // namespace StandIn
