#pragma once

#include <QQuickItem>
#include <QString>
#include <QVariant>

// The first item under root (root included, depth first) with this object name, or nullptr.
// Visual children only: list rows and popups' content are found, plain QObject children are not.
inline QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// The first item under root (root included, depth first) whose property `property` equals `value`,
// or nullptr. Visual children only, as findNamed.
inline QQuickItem *findWithProperty(QQuickItem *root, const char *property, const QVariant &value)
{
    if (!root)
        return nullptr;
    if (root->property(property) == value)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findWithProperty(child, property, value))
            return found;
    }
    return nullptr;
}
