/*
 * Converts text between Qt's types and UTF-8 standard strings; the URL, stream and list forms all
 * pass through the single-string ones.
 */
#include "ZolQtCoreUtil/UTF8.h"

namespace ZolQtCoreUtil {
namespace UTF8 {

// The length is passed explicitly, so a NUL inside the text is kept.
QString qconvert(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString qconvert(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString qconvert(const std::ostringstream& text) { return qconvert(text.str()); }

std::string qconvert(const QString& text)
{
    // c_str-style: the text ends at its first NUL.
    return std::string(text.toUtf8().constData());
}

std::string qconvert(const QUrl& url) { return qconvert(url.toString()); }

std::vector<std::string> qconvert(const QList<QString>& texts)
{
    std::vector<std::string> converted;
    converted.reserve(size_t(texts.size()));
    for (const QString& text : texts) converted.push_back(qconvert(text));
    return converted;
}

QList<QString> qconvert(const std::vector<std::string>& texts)
{
    QList<QString> converted;
    converted.reserve(qsizetype(texts.size()));
    // c_str() selects the pointer overload, so an element ends at its first NUL, where the
    // std::string overload would carry on past it.
    for (const std::string& text : texts) converted.push_back(qconvert(text.c_str()));
    return converted;
}

} // namespace UTF8
} // namespace ZolQtCoreUtil
