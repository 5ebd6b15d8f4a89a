/*
 * Checks and cleans names and paths as plain text, without touching the file system, so symbolic
 * links are not resolved.
 */
#include "SafePaths.h"

#include "ZolQtCoreUtil/UTF8.h"

#include <QDir>
#include <QStringList>

namespace Xq {

bool isContainedRelativePath(const QString& path)
{
    if (path.startsWith('/') || path.contains(QChar(0))) return false;
    const QStringList components = path.split('/');
    // Whole components are compared: "a/../b" is refused, but "a..b" passes.
    return !components.contains("..");
}

bool liesInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    // The added "/" stops a sibling from matching: "/a/bc" does not lie inside "/a/b".
    return QDir::cleanPath(path).startsWith(cleanRoot == "/" ? cleanRoot : cleanRoot + "/") &&
           QDir::cleanPath(path) != cleanRoot;
}

bool fitsUnquotedField(const QString& text)
{
    return !text.contains(',') && !text.contains('\n') && !text.contains('\r');
}

std::string printableName(const QString& name)
{
    QString printable = name;
    for (QChar& c : printable)
        if (c.category() == QChar::Other_Control) c = '?';
    return ZolQtCoreUtil::UTF8::qconvert(printable);
}

} // namespace Xq
