/*
 * Mirrors media folders from disk as a tree of nodes with ids in the style of the chosen host.
 * Adding a top folder scans everything below it at once, and lookups by id or media path then use
 * the two maps without touching the disk. Files added or changed after the scan are therefore not
 * seen.
 */
#include "core/HostTree.h"

#include "core/Crypto.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

// The id depends only on salt, style and media path, so it is the same after a restart; renaming
// or moving a file gives it a new one.
QString HostTree::makeId(const QString &mediaPath) const
{
    const QByteArray digest = Crypto::sha256((m_salt + QLatin1Char(':') + mediaPath).toUtf8());
    static const QString alnum = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const auto text = [&](int length, QStringView alphabet) {
        QString out;
        // Each character takes one digest byte, reduced to the alphabet's size. The digest has 32
        // bytes, so the longest id here uses each of them once.
        for (int i = 0; i < length; ++i)
            out.append(alphabet[static_cast<unsigned char>(digest[i % digest.size()]) % alphabet.size()]);
        return out;
    };
    switch (m_style) {
    case IdStyle::Drive:
        return QLatin1Char('1') + text(32, alnum);
    case IdStyle::OneDrive:
        // Eight bytes give 16 hex digits, and the number runs from 100 to 1885; a byte of 10 gives
        // 170.
        return QString::fromLatin1(digest.left(8).toHex().toUpper()) + QLatin1Char('!')
               + QString::number(static_cast<unsigned char>(digest[9]) * 7 + 100);
    case IdStyle::Fshare:
        return text(12, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    case IdStyle::PikPak:
        return QStringLiteral("VN") + text(24, u"abcdefghijklmnopqrstuvwxyz0123456789");
    }
    return {};
}

QString HostTree::addTop(const QString &mediaRoot, const QString &relativeDir, const QString &id)
{
    const QFileInfo info(mediaRoot + QLatin1Char('/') + relativeDir);
    if (!info.isDir())
        return {};
    Node top;
    // A given id replaces the derived one for this folder only; its children still get theirs from
    // their media paths.
    top.id = id.isEmpty() ? makeId(relativeDir) : id;
    top.name = info.fileName();
    top.absolutePath = info.absoluteFilePath();
    top.mediaPath = relativeDir;
    top.folder = true;
    top.modified = info.lastModified();
    // Must come before the scan, which reads the folder's paths from m_nodes.
    m_nodes.insert(top.id, top);
    m_byMediaPath.insert(top.mediaPath, top.id);
    // Canonical paths have their links resolved, so a loop is noticed whatever name leads back to
    // the folder.
    QSet<QString> ancestors{info.canonicalFilePath()};
    scan(mediaRoot, top.id, ancestors);
    return top.id;
}

void HostTree::scan(const QString &mediaRoot, const QString &id, QSet<QString> &ancestors)
{
    const QFileInfoList entries = QDir(m_nodes[id].absolutePath)
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    QStringList children;
    for (const QFileInfo &entry : entries) {
        Node child;
        child.mediaPath = m_nodes[id].mediaPath + QLatin1Char('/') + entry.fileName();
        child.id = makeId(child.mediaPath);
        child.name = entry.fileName();
        child.absolutePath = entry.absoluteFilePath();
        child.parentId = id;
        child.folder = entry.isDir();
        child.size = entry.isDir() ? 0 : entry.size();
        child.modified = entry.lastModified();
        m_nodes.insert(child.id, child);
        m_byMediaPath.insert(child.mediaPath, child.id);
        children << child.id;
        // A link back to a folder it is in (a loop) is listed but not entered.
        if (child.folder && !ancestors.contains(entry.canonicalFilePath())) {
            ancestors.insert(entry.canonicalFilePath());
            scan(mediaRoot, child.id, ancestors);
            // Only the folders on the current branch stay in the set, so a folder linked from two
            // places is entered in both, under different media paths.
            ancestors.remove(entry.canonicalFilePath());
        }
    }
    m_nodes[id].children = children;
}

const HostTree::Node *HostTree::node(const QString &id) const
{
    // The result points into m_nodes, so it is not meant to be kept while more folders are added.
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : &it.value();
}

QList<const HostTree::Node *> HostTree::children(const QString &id) const
{
    QList<const Node *> out;
    // An unknown id and a file both give an empty list.
    if (const Node *n = node(id)) {
        for (const QString &child : n->children)
            out << node(child);
    }
    return out;
}

const HostTree::Node *HostTree::byMediaPath(const QString &mediaPath) const
{
    // An unknown path yields an empty id, which then finds no node.
    return node(m_byMediaPath.value(mediaPath));
}
