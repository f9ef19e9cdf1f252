#include "features/login/FixedWidthFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

QString FixedWidthFont::family() const
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch())
        return system.family();
    // A platform without a theme answers its ordinary font: ask the font matcher for a fixed one.
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    return QFontInfo(fixed).family();
}
