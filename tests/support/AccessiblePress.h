#pragma once

#include <QAccessible>
#include <QQuickWindow>

// Presses a control as a screen reader does: through its accessible Press action, found by walking
// the window's accessible tree (the way an assistive tool reaches it). False when the control is not
// in the tree or offers no Press action.
inline QAccessibleInterface *accessibleNodeOf(QAccessibleInterface *node, const QObject *control, int depth = 0)
{
    if (!node || depth > 60)
        return nullptr;
    if (node->object() == control)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = accessibleNodeOf(node->child(i), control, depth + 1))
            return found;
    }
    return nullptr;
}

inline bool pressThroughAccessibility(QQuickWindow *window, const QObject *control)
{
    QAccessibleInterface *node = accessibleNodeOf(QAccessible::queryAccessibleInterface(window), control);
    QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}
