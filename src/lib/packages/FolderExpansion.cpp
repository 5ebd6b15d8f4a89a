#include "FolderExpansion.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <utility>
#include <vector>

namespace Xq {

namespace {

// The declared folders as a tree of their path components (node 0 is the
// root), each node knowing the first folder that names it.
class FolderTree
{
  public:
    explicit FolderTree(const QList<PackageManager::AuxFolder>& folders)
    {
        m_firstFolder.push_back(-1);
        for (int index = 0; index < int(folders.size()); ++index)
        {
            int node = 0;
            for (const QString& component : folders[index].folder.split('/')) node = child(node, component);
            if (m_firstFolder[size_t(node)] == -1) m_firstFolder[size_t(node)] = index;
        }
    }

    // The first declared folder that `member` lies in (its name begins with
    // the folder's and a "/"), or -1.
    int firstHolding(const QString& member) const
    {
        const QStringList components = member.split('/');
        int node = 0;
        int first = -1;
        for (qsizetype i = 0; i + 1 < components.size(); ++i)
        {
            const auto found = m_children.constFind({node, components[i]});
            if (found == m_children.constEnd()) break;
            node = found.value();
            const int folder = m_firstFolder[size_t(node)];
            if (folder != -1 && (first == -1 || folder < first)) first = folder;
        }
        return first;
    }

  private:
    int child(int node, const QString& component)
    {
        const auto found = m_children.constFind({node, component});
        if (found != m_children.constEnd()) return found.value();
        const int added = int(m_firstFolder.size());
        m_firstFolder.push_back(-1);
        m_children.insert({node, component}, added);
        return added;
    }

    QHash<std::pair<int, QString>, int> m_children;
    std::vector<int> m_firstFolder;
};

} // namespace

void expandFolders(PackageManager::Package& package)
{
    if (package.auxFolders.isEmpty()) return;
    const FolderTree folders(package.auxFolders);
    std::vector<std::vector<int>> membersOf(size_t(package.auxFolders.size()));
    for (int i = 0; i < int(package.files.size()); ++i)
    {
        const int folder = folders.firstHolding(package.files[i]);
        if (folder != -1) membersOf[size_t(folder)].push_back(i);
    }
    for (size_t folder = 0; folder < membersOf.size(); ++folder)
        for (int i : membersOf[folder])
        {
            const QString& member = package.files[i];
            package.auxFiles.append(
                {member, package.auxFolders[qsizetype(folder)].location + "/" + QFileInfo(member).dir().path()});
        }
}

} // namespace Xq
