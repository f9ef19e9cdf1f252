#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// What a path resolves to: the route's name and its one path parameter (empty when it has none), and
// the page to show with the properties it is created with.
struct RouteMatch {
    Q_GADGET
    Q_PROPERTY(QString route MEMBER route)
    Q_PROPERTY(QString param MEMBER param)
    Q_PROPERTY(QUrl page MEMBER page)
    Q_PROPERTY(QVariantMap properties MEMBER properties)
public:
    QString route; // a name from the route table, or "notFound"
    QString param; // the decoded id; for "notFound" the path itself
    QUrl page;
    QVariantMap properties;
};

// The pages of the program by path. The rows are in RouteTable.cpp.
namespace RouteTable {

RouteMatch resolve(const QString &path);

// Every page file the table names, the device check, placeholder and not-found pages included.
QList<QUrl> pages();

} // namespace RouteTable
