#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// A host's view of real folders: every file and folder under a top folder gets a stable id in
// the host's style, so that listings, links and downloads can name them the way the host does.
class HostTree {
public:
    enum class IdStyle { Drive, OneDrive, Fshare, PikPak };

    struct Node {
        QString id;
        QString name;
        QString absolutePath;
        QString mediaPath;   // relative to the media root (for download tickets)
        QString parentId;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
        QStringList children; // ids, by name
    };

    HostTree(IdStyle style, QString salt) : m_style(style), m_salt(std::move(salt)) {}

    // Adds a top folder; its id is `id` when given. Answers the top folder's id ("" when the
    // folder does not exist).
    QString addTop(const QString &mediaRoot, const QString &relativeDir, const QString &id = QString());
    const Node *node(const QString &id) const;
    QList<const Node *> children(const QString &id) const;
    // The node whose media path is this (for per-file settings of the demo data data).
    const Node *byMediaPath(const QString &mediaPath) const;

private:
    QString makeId(const QString &mediaPath) const;
    void scan(const QString &mediaRoot, const QString &id, QSet<QString> &ancestors);
    IdStyle m_style;
    QString m_salt;
    QHash<QString, Node> m_nodes;
    QHash<QString, QString> m_byMediaPath;
};
