#pragma once

class QQmlEngine;

// What every QML engine of the program needs: the module import path, the icon provider and the
// cover image cache of the current container.
// Used by the window and by the QML tests alike.
void configureQmlEngine(QQmlEngine &engine);

// Loads the program's font (Josefin Sans, fetched at build time into <program dir>/fonts) and makes
// it the application font; without it the system's sans-serif font is used.
void loadApplicationFont();
