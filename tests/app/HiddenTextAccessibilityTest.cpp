// A password field read through the accessibility interface answers what the screen shows (bullets)
// while its text is hidden, and its text once the user shows it; other fields answer their text.

#include "app/EngineSetup.h"
#include "app/platform/HiddenTextAccessibility.h"
#include "support/AccessiblePress.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <memory>

// The QML module is linked in statically; this reference keeps its plugin in the program so that
// "import Ciravo" resolves.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

const QString kSecret = QStringLiteral("hunter2-Mật");

// A snapshot of what a screen reader would get for one field, by both routes: the node's value and
// its text interface.
struct Read {
    QString value;     // the node's value text
    QString text;      // all of its text interface
    int characters = 0;
    bool passwordEdit = false;
};

// Searches from the window's node down to the field's. A field without a node gives an empty Read,
// and one without a text interface gives -1 characters, so the two cases differ.
Read readField(QQuickWindow *window, QObject *field)
{
    QAccessibleInterface *node = accessibleNodeOf(QAccessible::queryAccessibleInterface(window), field);
    if (!node)
        return {};
    QAccessibleTextInterface *text = node->textInterface();
    return {node->text(QAccessible::Value), text ? text->text(0, text->characterCount()) : QString(),
            text ? text->characterCount() : -1, bool(node->state().passwordEdit)};
}

} // namespace

class HiddenTextAccessibilityTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    // Declared before m_root so that, destroyed in reverse order, the objects go before the engine
    // they were made by.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Not owned: it points at the object m_root holds and is valid only between init() and
    // cleanup().
    QQuickWindow *m_window = nullptr;

private Q_SLOTS:
    // Runs before init() makes the first field, so no accessible node exists yet that was created
    // without it.
    void initTestCase() { HiddenTextAccessibility::install(); }

    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        configureQmlEngine(*m_engine);
        QQmlComponent component(m_engine.get());
        // The QML is given as text; the URL serves as its base address and names it in error
        // messages.
        component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Ciravo
Window {
    width: 500
    height: 400
    visible: true
    Column {
        width: 400
        PasswordField { objectName: "password"; width: 400; placeholderText: "Password" }
        AppTextField { objectName: "email"; width: 400; placeholderText: "Email" }
    }
})"),
                          QUrl(QStringLiteral("file:///hidden-text-test.qml")));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // The objects go first, while their engine still exists.
        m_root.reset();
        m_engine.reset();
    }

    void aHiddenPasswordReadsAsBullets()
    {
        QObject *password = m_root->findChild<QObject *>(QStringLiteral("password"));
        QVERIFY(password);
        password->setProperty("text", kSecret);
        // The text is set on the outer control, but the node under test belongs to the inner
        // input.
        QObject *input = qvariant_cast<QObject *>(password->property("input"));
        QVERIFY(input);

        const Read hidden = readField(m_window, input);
        QVERIFY(hidden.passwordEdit);
        // The length is not hidden: there is one bullet for each character.
        QCOMPARE(hidden.characters, kSecret.size());
        QVERIFY2(!hidden.text.contains(QStringLiteral("hunter")) && !hidden.value.contains(QStringLiteral("hunter")),
                 qPrintable(hidden.text + QLatin1Char(' ') + hidden.value));
        // displayText is what the input paints, so the reader and the screen must agree.
        QCOMPARE(hidden.text, input->property("displayText").toString());
        QCOMPARE(hidden.value, input->property("displayText").toString());
        // Without this, the two comparisons above would also pass if displayText were the password
        // itself.
        QVERIFY(hidden.text != kSecret);

        // The eye shows the text: the screen and the screen reader read it.
        password->setProperty("obscured", false);
        // The same field is read again, so its answer has to follow the current state.
        const Read shown = readField(m_window, input);
        QCOMPARE(shown.text, kSecret);
        QCOMPARE(shown.value, kSecret);
        QVERIFY(!shown.passwordEdit);
    }

    void anOrdinaryFieldReadsItsText()
    {
        QObject *email = m_root->findChild<QObject *>(QStringLiteral("email"));
        QVERIFY(email);
        email->setProperty("text", QStringLiteral("lan@ciravo.test"));
        const Read read = readField(m_window, qvariant_cast<QObject *>(email->property("input")));
        QCOMPARE(read.text, QStringLiteral("lan@ciravo.test"));
        QCOMPARE(read.value, QStringLiteral("lan@ciravo.test"));
        QVERIFY(!read.passwordEdit);
    }
};

// A real window is shown, so this needs a GUI application object, unlike a guiless test.
QTEST_MAIN(HiddenTextAccessibilityTest)
#include "HiddenTextAccessibilityTest.moc"
