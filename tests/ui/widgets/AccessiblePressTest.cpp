// Every shared control piece does through its accessible Press action what a click does: two twins
// of each, one clicked with the pointer and one pressed as a screen reader presses, end the same.

#include "app/EngineSetup.h"
#include "support/AccessiblePress.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <memory>

// Makes the statically linked module known to the engine, so that the windows built below can
// import it.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

// `%1` names one twin. Every control notes what it was told ("clicked", "toggled on", ...).
QByteArray windowWith(const QString &control)
{
    // arg() replaces every %1 in the snippet at once, so a twin's objectName and the name it
    // passes to note() cannot drift apart. The first copy becomes "clicked", the second "pressed".
    const QString twins = QString(control).arg(QStringLiteral("clicked")) + QLatin1Char('\n')
                          + QString(control).arg(QStringLiteral("pressed"));
    // The %1 in this template takes both twins together. The Column keeps them apart, so a click
    // in the middle of one cannot land on the other.
    return QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Ciravo
Window {
    width: 500
    height: 700
    visible: true
    property var notes: ({ clicked: [], pressed: [] })
    function note(twin, what) { notes[twin].push(what) }
    Column {
        spacing: 20
        %1
    }
})").arg(twins).toUtf8();
}

} // namespace

// One container serves all tests of the class, while the engine is made anew for each test
// function and each data row. The twins of a row are compared with the expected notes and with
// each other.
class AccessiblePressTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    // Declared after the container, so it is destroyed before it if it still exists at the end.
    std::unique_ptr<QQmlEngine> m_engine;

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        configureQmlEngine(*m_engine);
    }
    // Runs after the test's local component and window are gone, so the engine outlives what was
    // created with it.
    void cleanup() { m_engine.reset(); }

    // Each row gives a control as QML source and the notes one click must leave, in order. The
    // list is exact: a signal sent twice or in another order fails the row.
    void pressDoesWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("notes"); // what one click leaves
        const QString clicked = QStringLiteral("onClicked: note(\"%1\", \"clicked\")");
        // The handler reads checked when it runs, so the note tells the state after the change.
        const QString toggled = QStringLiteral("onToggled: note(\"%1\", checked ? \"toggled on\" : \"toggled off\")");
        QTest::newRow("tool button") << QStringLiteral("AppToolButton { objectName: \"%1\"; text: \"Back\"; ") + clicked + " }"
                                     << QStringList{"clicked"};
        QTest::newRow("button") << QStringLiteral("AppButton { objectName: \"%1\"; text: \"Watch now\"; ") + clicked + " }"
                                << QStringList{"clicked"};
        QTest::newRow("item delegate") << QStringLiteral("AppItemDelegate { objectName: \"%1\"; width: 200; text: \"Track 2\"; ") + clicked + " }"
                                       << QStringList{"clicked"};
        // This piece is given its size and its accessible role and name by hand: the size gives
        // the pointer something to hit, and it has no text here to be named by.
        QTest::newRow("custom button") << QStringLiteral("AppAbstractButton { objectName: \"%1\"; width: 80; height: 40; Accessible.role: Accessible.Button; Accessible.name: \"Send\"; ") + clicked + " }"
                                       << QStringList{"clicked"};
        // The notes follow the order in which the control emits its signals, toggled before
        // clicked, whatever order the handlers are written in; the switch below lists them the
        // other way round.
        QTest::newRow("checkable tool button")
            << QStringLiteral("AppToolButton { objectName: \"%1\"; text: \"Loop\"; checkable: true; ") + clicked + "; " + toggled + " }"
            << QStringList{"toggled on", "clicked"};
        QTest::newRow("switch") << QStringLiteral("AppSwitch { objectName: \"%1\"; text: \"Box\"; ") + toggled + "; " + clicked + " }"
                                << QStringList{"toggled on", "clicked"};
        // Starts checked, so one click must turn it off; this covers the direction the other
        // checkable rows leave out.
        QTest::newRow("check box") << QStringLiteral("AppCheckBox { objectName: \"%1\"; checked: true; text: \"Episode\"; ") + toggled + " }"
                                   << QStringList{"toggled off"};
        QTest::newRow("check delegate") << QStringLiteral("AppCheckDelegate { objectName: \"%1\"; width: 200; text: \"Film\"; ") + toggled + " }"
                                        << QStringList{"toggled on"};
        // The bar starts on its first tab, so the second can be toggled on. Each twin has a bar of
        // its own, because tabs of one bar exclude each other and the second action would change
        // the first twin's state.
        QTest::newRow("tab of a bar")
            << QStringLiteral("TabBar { width: 300; AppTabButton { text: \"All\" } AppTabButton { objectName: \"%1\"; text: \"Movies\"; ") + clicked + "; " + toggled + " } }"
            << QStringList{"toggled on", "clicked"};
        QTest::newRow("accent button") << QStringLiteral("AccentButton { objectName: \"%1\"; text: \"Continue\"; ") + clicked + " }"
                                       << QStringList{"clicked"};
        QTest::newRow("outlined button") << QStringLiteral("OutlinedButton { objectName: \"%1\"; text: \"Later\"; ") + clicked + " }"
                                         << QStringList{"clicked"};
        QTest::newRow("text button") << QStringLiteral("TextButton { objectName: \"%1\"; text: \"Cancel\"; ") + clicked + " }"
                                     << QStringList{"clicked"};
        QTest::newRow("link button") << QStringLiteral("LinkButton { objectName: \"%1\"; text: \"Help\"; ") + clicked + " }"
                                     << QStringList{"clicked"};
        // An empty list means that neither way may trigger a disabled control.
        QTest::newRow("disabled button") << QStringLiteral("AppButton { objectName: \"%1\"; enabled: false; text: \"Add\"; ") + clicked + " }"
                                         << QStringList{};
    }
    void pressDoesWhatAClickDoes()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, notes);
        QQmlComponent component(m_engine.get());
        component.setData(windowWith(control), QUrl(QStringLiteral("file:///press-test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        // Pointer events and item positions can be relied on only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *byPointer = root->findChild<QQuickItem *>(QStringLiteral("clicked"));
        auto *byReader = root->findChild<QQuickItem *>(QStringLiteral("pressed"));
        QVERIFY(byPointer && byReader);

        // Clicks the centre of the twin in window coordinates: for the custom button of 80 by 40
        // that is its own point (40, 20), moved by its place in the column.
        QTest::mouseClick(window, Qt::LeftButton, {}, byPointer->mapToScene(QPointF(byPointer->width() / 2, byPointer->height() / 2)).toPoint());
        // This must also succeed in the disabled row, where nothing may be noted, so the result
        // alone does not prove that the control reacted; the notes below do.
        QVERIFY(pressThroughAccessibility(window, byReader));

        // Read only after both actions. The JavaScript object becomes a map with one list for each
        // twin.
        const QVariantMap noted = root->property("notes").toMap();
        QCOMPARE(noted.value(QStringLiteral("clicked")).toStringList(), notes);
        QCOMPARE(noted.value(QStringLiteral("pressed")).toStringList(), notes);
        // Also compares the final state, which matters for the controls that toggle; plain buttons
        // stay unchecked on both sides.
        QCOMPARE(byReader->property("checked"), byPointer->property("checked"));
    }

    // A menu's entry: the press chooses it and closes the menu, as a click does.
    void aMenuEntryIsChosenAndTheMenuCloses()
    {
        QQmlComponent component(m_engine.get());
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Ciravo
Window {
    width: 400
    height: 400
    visible: true
    property int chosen: 0
    Menu {
        objectName: "menu"
        AppMenuItem { objectName: "entry"; text: "Newest first"; onTriggered: ++chosen }
    }
})"),
                          QUrl(QStringLiteral("file:///menu-test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *menu = root->findChild<QObject *>(QStringLiteral("menu"));
        QVERIFY(menu);
        // Opening may run a transition, so the test waits for opened, which turns true only when
        // the menu is fully open.
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        QObject *entry = root->findChild<QObject *>(QStringLiteral("entry"));
        QVERIFY(pressThroughAccessibility(window, entry));
        // The handler counts up instead of setting a flag, so an entry triggered twice by one
        // press would give 2 and fail.
        QCOMPARE(root->property("chosen").toInt(), 1);
        // Closing may run a transition too, and visible stays true until it has ended, hence the
        // wait.
        QTRY_VERIFY(!menu->property("visible").toBool());
    }
};

QTEST_MAIN(AccessiblePressTest)
#include "AccessiblePressTest.moc"
