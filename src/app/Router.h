#pragma once

#include "app/RouteTable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// The navigation stack over the route table (RouteTable.cpp). Screens lead to each other only by
// path; the record a path names is handed over through the registries before the push.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList stack READ stack NOTIFY stackChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY stackChanged)
public:
    explicit Router(QObject *parent = nullptr);

    static RouteMatch match(const QString &path);
    // The window's router: the singleton of that engine, none before QML has made it.
    static Router *of(QQmlEngine &engine);
    Q_INVOKABLE RouteMatch resolve(const QString &path) const { return match(path); }

    QStringList stack() const { return m_stack; }
    QString currentPath() const { return m_stack.isEmpty() ? QString() : m_stack.last(); }

    // Opens a path on top of the current page. The extra value is accepted for the routes that
    // take one and never passed on to the screen.
    Q_INVOKABLE void push(const QString &path, const QVariant &extra = {});
    // Replaces the whole stack with one path.
    Q_INVOKABLE void go(const QString &path);
    Q_INVOKABLE bool pop();
    // Replaces the page on top by another path (the stack keeps its depth).
    Q_INVOKABLE void replace(const QString &path);

Q_SIGNALS:
    void stackChanged();

private:
    QStringList m_stack{QStringLiteral("/")};
};
