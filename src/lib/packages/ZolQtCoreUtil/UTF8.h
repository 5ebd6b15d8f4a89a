#ifndef ZOLQTCOREUTIL_UTF8_H
#define ZOLQTCOREUTIL_UTF8_H

#include <ZolPlugin/Export.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <sstream>
#include <string>
#include <vector>

// Conversions between standard strings and Qt's, all in UTF-8. Standard
// strings made from Qt's end at the first NUL character.
namespace ZolQtCoreUtil {
namespace UTF8 {

ZOL_PLUGIN_EXPORT QString qconvert(const std::string& text);
// A null pointer gives a null QString.
ZOL_PLUGIN_EXPORT QString qconvert(const char* text);
ZOL_PLUGIN_EXPORT QString qconvert(const std::ostringstream& text);
ZOL_PLUGIN_EXPORT std::string qconvert(const QString& text);
ZOL_PLUGIN_EXPORT std::string qconvert(const QUrl& url);
ZOL_PLUGIN_EXPORT std::vector<std::string> qconvert(const QList<QString>& texts);
ZOL_PLUGIN_EXPORT QList<QString> qconvert(const std::vector<std::string>& texts);

} // namespace UTF8
} // namespace ZolQtCoreUtil

#endif
