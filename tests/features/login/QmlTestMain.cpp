#include "support/QmlDevServerSetup.h"

#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

// The QML tests of the sign-in sheet and its pieces, against a development back end on 127.0.0.1.
QUICK_TEST_MAIN_WITH_SETUP(login, QmlDevServerSetup)
