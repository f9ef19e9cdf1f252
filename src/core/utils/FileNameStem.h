#pragma once

#include <QStringView>

// A file name without its extension: the text before the last "." when that point is not the first
// character; otherwise (no point, or a name such as ".hidden") the whole name.
QStringView fileNameStem(QStringView name);
