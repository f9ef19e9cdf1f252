/*
 * Checks where run-time loading looks for a library and in which order, with a small probe library
 * standing in for a real one. The tests copy the probe into temporary folders, call openFirst and
 * judge the outcome by the folder of the QLibrary it returns. The copies are identical, so only
 * that folder tells which one was opened.
 */
#include "core/platform/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Libraries opened at run time (the media engine, the download transport) come from the program's
// folder by full path first, and never from wherever a bare name would lead on Windows.
class RuntimeLibraryTest : public QObject {
    Q_OBJECT

    const QString probeFile = QStringLiteral(CIRAVO_RUNTIME_PROBE);
    const QList<RuntimeLibrary::Candidate> probe{{QStringLiteral("ciravoprobe")}};

    // Keeps the probe's own file name, because openFirst is given just the bare name
    // "ciravoprobe".
    bool plant(const QString &folder)
    {
        return QFile::copy(probeFile, QDir(folder).filePath(QFileInfo(probeFile).fileName()));
    }

    static QString folderOf(const QLibrary &library)
    {
        // Canonical on both sides of the comparison, since the temporary folder may itself be
        // reached through a link.
        return QFileInfo(library.fileName()).absoluteDir().canonicalPath();
    }

private slots:
    void firstFolderThatHasItWins()
    {
        // The empty folder leads the list to show that a miss moves the search on instead of
        // ending it.
        QTemporaryDir empty, first, second;
        QVERIFY(plant(first.path()));
        QVERIFY(plant(second.path()));
        QString error;
        QLibrary *library = RuntimeLibrary::openFirst(probe, QStringLiteral("probe"), &error,
                                                      {empty.path(), first.path(), second.path()});
        QVERIFY2(library, qPrintable(error));
        QCOMPARE(folderOf(*library), QDir(first.path()).canonicalPath());
        auto answer = reinterpret_cast<int (*)()>(library->resolve("ciravo_probe"));
        QVERIFY(answer);
        QCOMPARE(answer(), 42);
    }

    void programFolderComesFirst()
    {
        const QStringList folders = RuntimeLibrary::searchFolders();
        QVERIFY(!folders.isEmpty());
        QCOMPARE(folders.first(), QCoreApplication::applicationDirPath());
#ifdef Q_OS_WIN
        QCOMPARE(folders.size(), 1);
#else
        QCOMPARE(folders.size(), 2);
        QVERIFY(folders.last().isEmpty()); // then the system's own library folders
#endif
    }

    void libraryPlantedInWorkingFolderIsNotLoaded()
    {
        QTemporaryDir working;
        QVERIFY(plant(working.path()));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        QString error;
        // No folder list is passed, so the default search applies.
        QLibrary *library = RuntimeLibrary::openFirst(probe, QStringLiteral("probe"), &error);
        // Restored before the checks: a failing check leaves the function at once, and later tests
        // would then run in a deleted folder.
        QDir::setCurrent(before);
        QVERIFY2(!library, library ? qPrintable(library->fileName()) : "");
        QVERIFY(error.startsWith(QStringLiteral("probe could not be loaded")));
    }
};

QTEST_GUILESS_MAIN(RuntimeLibraryTest)
#include "RuntimeLibraryTest.moc"
