/*
 * Keeps the navigation stack as plain paths and signals each change; a path is turned into a page
 * only when it is resolved, so push accepts unknown ones.
 */
#include "app/Router.h"

#include <QQmlEngine>

Router *Router::of(QQmlEngine &engine)
{
    const int type = qmlTypeId("Ciravo", 1, 0, "Router");
    return type >= 0 ? engine.singletonInstance<Router *>(type) : nullptr;
}

Router::Router(QObject *parent)
    : QObject(parent)
{
}

RouteMatch Router::match(const QString &path)
{
    return RouteTable::resolve(path);
}

void Router::push(const QString &path, const QVariant &)
{
    m_stack.append(path);
    Q_EMIT stackChanged();
}

void Router::go(const QString &path)
{
    m_stack = QStringList{path};
    Q_EMIT stackChanged();
}

bool Router::pop()
{
    // The bottom page stays, and a refused pop emits no signal.
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    Q_EMIT stackChanged();
    return true;
}

void Router::replace(const QString &path)
{
    // Only a guard: the stack starts with one path, and no method here empties it.
    if (m_stack.isEmpty())
        m_stack.append(path);
    else
        m_stack.last() = path;
    Q_EMIT stackChanged();
}
