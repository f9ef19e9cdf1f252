/*
 * Lets QML reach the shared conversion from URL to local path.
 */
#include "features/home/PickedFiles.h"

#include "core/utils/LocalFileUrls.h"

QString PickedFiles::localPathOf(const QString &url) const
{
    return LocalFileUrls::localPathOf(url);
}
