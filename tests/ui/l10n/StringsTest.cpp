/*
 * Checks that the interface texts follow the chosen language, both when C++ reads them through the
 * meta-object system and when QML binds to them. The tests that need live objects each build their
 * own TestContainer, let the event loop turn so that the stored language is settled, and only then
 * switch with setLocale and compare literal texts. The two meta-object tests need no container,
 * since they look only at the static description of Strings. The fixed texts, which stay the same
 * in either language, are listed once from a macro and serve both the property count and the test
 * of their values.
 */
#include "app/EngineSetup.h"
#include "core/l10n/AppStrings.h"
#include "core/l10n/FixedTexts.h"
#include "ui/l10n/Strings.h"
#include "core/storage/PreferencesStore.h"
#include "core/theme/LocaleNotifier.h"
#include "support/TestSupport.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// A statically linked QML module has to be imported by name, or the engine cannot resolve "import
// Ciravo" in the sources below.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

using namespace Qt::StringLiterals;

namespace {
// Returns once every event queued so far (such as the locale's deferred load) has run.
void finishEventLoopTurn()
{
    // The timer is tied to this object, so if the wait below gives up, leaving the function also
    // cancels the callback that would write to the dead local flag.
    QObject context;
    bool done = false;
    QTimer::singleShot(0, &context, [&done] { done = true; });
    QTRY_VERIFY(done);
}

// Pairs a property name with the function that returns its text, so a test can reach the same text
// by both ways.
struct FixedText {
    const char *name;
    QString (*text)();
};
// Turns an entry named x into FixedText{"x", &FixedTexts::x}. The entry's own text is dropped
// here, because the tests ask the function for it.
#define FIXED_TEXT_ENTRY(name, text) FixedText{#name, &FixedTexts::name},
const std::vector<FixedText> kFixedTexts{CIRAVO_FIXED_TEXTS(FIXED_TEXT_ENTRY)};
#undef FIXED_TEXT_ENTRY

// Goes through the property system as QML does. An unknown name gives an invalid variant and so an
// empty string, which then fails the comparison with the expected text.
QString read(const QObject &object, const char *property)
{
    return object.property(property).toString();
}
} // namespace

class StringsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exposesEveryFieldAsReadOnlyProperty();
    void exposesTheNineMethods();
    void followsTheInterfaceLanguage();
    void fillsSettingTextsFromTheContainerSettings();
    void storedLanguageChoosesTheTable_data();
    void storedLanguageChoosesTheTable();
    void qmlBindingsFollowTheLanguage();
    void backButtonsReadTheLanguage_data();
    void backButtonsReadTheLanguage();
    void fixedTextsAreConstantPropertiesInEitherLanguage();
};

void StringsTest::exposesEveryFieldAsReadOnlyProperty()
{
    const QMetaObject &meta = Strings::staticMetaObject;
    // Skips the inherited properties such as objectName, so that index 0 of the field list lines
    // up with the first property of Strings itself.
    const int first = meta.propertyOffset();
    // An exact count, so a property that belongs to neither list fails here even though the loop
    // below would not visit it.
    QCOMPARE(meta.propertyCount() - first, int(AppStrings::kFieldCount) + int(kFixedTexts.size()));
    const QMetaMethod changed = QMetaMethod::fromSignal(&Strings::stringsChanged);
    const auto &fields = AppStrings::fields();
    for (int i = 0; i < int(AppStrings::kFieldCount); ++i) {
        // Fields are matched by position, not looked up by name: the properties must be declared
        // in the order of AppStrings::fields(), with the fixed texts after them.
        const QMetaProperty property = meta.property(first + i);
        QCOMPARE(property.name(), fields[i].name);
        QCOMPARE(property.metaType(), QMetaType::fromType<QString>());
        QVERIFY2(!property.isWritable(), property.name());
        // One signal serves every field, so a single emission makes all bindings to these texts
        // read again.
        QVERIFY2(property.notifySignal() == changed, property.name());
    }
}

void StringsTest::exposesTheNineMethods()
{
    const QMetaObject &meta = Strings::staticMetaObject;
    // The order counts as well, since the lists are compared element by element: methods have to
    // be declared in this sequence.
    const QList<QByteArray> expected{
        "nAdded(int)",     "nEpisodes(int)", "nextEpisodeInN(int)",     "fileAdded(QString)", "unsupportedFormat(QString)",
        "addNItems(int)",  "nItems(int)",    "nEpisodesLoaded(int)",    "nSelected(int)"};
    QList<QByteArray> invokables;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // The range also holds the class's signals and slots, such as stringsChanged; only plain
        // invokable methods are wanted.
        if (method.methodType() == QMetaMethod::Method)
            invokables.append(method.methodSignature());
    }
    QCOMPARE(invokables, expected);
}

void StringsTest::followsTheInterfaceLanguage()
{
    TestContainer container;
    Strings *strings = container->strings();
    LocaleNotifier *locale = container->locale();
    finishEventLoopTurn();
    QCOMPARE(strings->languageCode(), u"en"_s);
    // Attached after the deferred load has run, so the counts below come from the setLocale calls
    // alone.
    QSignalSpy changed(strings, &Strings::stringsChanged);

    locale->setLocale(u"vi"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(read(*strings, "tabAll"), u"Tất Cả"_s);
    // "delete" and "register" are C++ keywords and cannot be member names, so these two texts are
    // reachable here only by property name.
    QCOMPARE(read(*strings, "delete"), u"Xoá"_s);
    QCOMPARE(read(*strings, "register"), u"Đăng ký tài khoản"_s);
    QCOMPARE(strings->nEpisodes(3), u"3 tập"_s);
    QCOMPARE(strings->nextEpisodeInN(5), u"Tập tiếp theo sau 5s"_s);
    QVERIFY(strings->table().isVietnamese());
    // Another locale of the same language keeps the table and signals nothing.
    const AppStrings *vietnamese = &strings->table();
    // The addresses are compared, not the contents: the very same table must stay in use when only
    // the region changes.
    locale->setLocale(u"vi_VN"_s);
    QCOMPARE(&strings->table(), vietnamese);
    QCOMPARE(changed.count(), 1);

    // Every language but Vietnamese reads English; only switches between tables signal.
    const QStringList others{u"fr"_s, u"iw"_s, u"en"_s, u""_s, u"en_GB"_s};
    // Five codes are set but one signal is expected: "fr" leaves Vietnamese and raises the count
    // from 1 to 2, while "iw", "en", the empty code and "en_GB" find the English table already in
    // place.
    for (const QString &code : others) {
        locale->setLocale(code);
        QVERIFY2(!strings->table().isVietnamese(), qPrintable(code));
        QCOMPARE(read(*strings, "tabAll"), u"All"_s);
    }
    QCOMPARE(changed.count(), 2);
    QCOMPARE(strings->nEpisodes(3), u"3 eps"_s);
    // The caller passes the extension without its dot; the text supplies it.
    QCOMPARE(strings->unsupportedFormat(u"txt"_s), u"Unsupported format: .txt"_s);

    locale->setLocale(u"vi_VN"_s);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(strings->nSelected(2), u"Đã chọn 2"_s);
}

void StringsTest::fillsSettingTextsFromTheContainerSettings()
{
    AppSettings settings = AppSettings::defaults();
    // Both values are set before the container is built and differ from each other, so a text
    // filled from the wrong setting would show.
    settings.makerDomain = u"maker.example"_s;
    settings.supportEmail = u"care@maker.example"_s;
    TestContainer container(settings);
    Strings *strings = container->strings();
    finishEventLoopTurn();

    QCOMPARE(read(*strings, "clearDataTypeToConfirm"), u"Enter \"maker.example\" to confirm:"_s);
    QVERIFY(read(*strings, "resetPasswordPrompt").endsWith(u"contact support: care@maker.example"_s));
    // The settings' values are filled in, but {email} stays in the text as a marker, as {error}
    // does further down.
    QVERIFY(read(*strings, "resetPasswordPrompt").startsWith(u"Send password reset email to {email}?\n"_s));

    // The values have to be filled into the Vietnamese table as well, not just into the one in use
    // at the start.
    container->locale()->setLocale(u"vi"_s);
    QCOMPARE(read(*strings, "clearDataTypeToConfirm"), u"Nhập \"maker.example\" để xác nhận:"_s);
    QVERIFY(read(*strings, "resetPasswordPrompt").endsWith(u"liên hệ hỗ trợ: care@maker.example"_s));
    QCOMPARE(read(*strings, "deleteAccountError"), u"Lỗi khi xóa tài khoản: {error}"_s);
}

void StringsTest::storedLanguageChoosesTheTable_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expectedLocale");
    QTest::addColumn<QString>("expectedTabAll");
    QTest::newRow("vi stored") << u"vi"_s << u"vi"_s << u"Tất Cả"_s;
    QTest::newRow("fr stored") << u"fr"_s << u"fr"_s << u"All"_s;
    // A null string stands for no stored preference at all; an empty one would be written to the
    // store by the test.
    QTest::newRow("nothing stored") << QString() << u"en"_s << u"All"_s;
}

void StringsTest::storedLanguageChoosesTheTable()
{
    QFETCH(QString, stored);
    QFETCH(QString, expectedLocale);
    QFETCH(QString, expectedTabAll);

    TestContainer container;
    if (!stored.isNull())
        container->preferences()->setString(QLatin1String(LocaleNotifier::kPreferenceKey), stored);
    // The choice must be stored before this call, and the objects are fetched from the container
    // after it, so that they belong to the new run.
    container.restart();

    // A fresh run: the interface is English until the stored choice has been read.
    Strings *strings = container->strings();
    QCOMPARE(read(*strings, "tabAll"), u"All"_s);
    // The spy has to exist before the event loop runs again, or the change made by the deferred
    // load would go unseen.
    QSignalSpy localeChanged(container->locale(), &LocaleNotifier::localeChanged);
    // With nothing stored the locale stays "en" and there is no change to wait for, so one turn of
    // the loop is enough.
    if (expectedLocale != u"en")
        QVERIFY(localeChanged.wait());
    else
        finishEventLoopTurn();

    QCOMPARE(container->locale()->languageCode(), expectedLocale);
    QCOMPARE(read(*strings, "tabAll"), expectedTabAll);
    // The locale and the table can differ: with "fr" stored the locale reports "fr" while the
    // texts come from the table marked "en".
    QCOMPARE(strings->table().languageCode, expectedLocale == u"vi" ? u"vi"_s : u"en"_s);
}

void StringsTest::qmlBindingsFollowTheLanguage()
{
    TestContainer container;
    Strings *strings = container->strings();
    finishEventLoopTurn();

    {
        // The inner block ends the lives of the object, the component and the engine, in that
        // order, before the last check of the test.
        QQmlEngine engine;
        configureQmlEngine(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Ciravo
            QtObject {
                property string back: Strings.back
                property string del: Strings.delete
                property string reg: Strings.register
                property string episodes: Strings.nEpisodes(3)
                property string countdown: Strings.nextEpisodeInN(5)
                property string format: Strings.unsupportedFormat("txt")
            }
        )",
                          QUrl(u"qrc:/test/Bindings.qml"_s));
        // create() returns null when the source has an error, and the caller owns the object it
        // makes.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        QCOMPARE(read(*object, "back"), u"Back"_s);
        QCOMPARE(read(*object, "del"), u"Delete"_s);
        QCOMPARE(read(*object, "reg"), u"Register"_s);
        QCOMPARE(read(*object, "episodes"), u"3 eps"_s);
        QCOMPARE(read(*object, "countdown"), u"Next episode in 5s"_s);
        QCOMPARE(read(*object, "format"), u"Unsupported format: .txt"_s);

        // Method calls in bindings follow the language like the fields do.
        container->locale()->setLocale(u"vi"_s);
        // Read right after setLocale with no turn of the event loop between them, so the bindings
        // must be updated synchronously.
        QCOMPARE(read(*object, "back"), u"Quay lại"_s);
        QCOMPARE(read(*object, "del"), u"Xoá"_s);
        QCOMPARE(read(*object, "reg"), u"Đăng ký tài khoản"_s);
        QCOMPARE(read(*object, "episodes"), u"3 tập"_s);
        QCOMPARE(read(*object, "countdown"), u"Tập tiếp theo sau 5s"_s);
        QCOMPARE(read(*object, "format"), u"Định dạng không hỗ trợ: .txt"_s);

        container->locale()->setLocale(u"en"_s);
        // Going back shows that the binding is still alive after its first update.
        QCOMPARE(read(*object, "episodes"), u"3 eps"_s);
    }

    // The singleton outlives the engine and keeps answering C++ callers.
    QCOMPARE(strings->nEpisodes(2), u"2 eps"_s);
}

void StringsTest::backButtonsReadTheLanguage_data()
{
    // Each row is a single QML object; the test puts the import line in front of it.
    QTest::addColumn<QString>("page");
    QTest::newRow("route placeholder") << u"RoutePlaceholder { route: \"settings\" }"_s;
    QTest::newRow("not found") << u"NotFoundPage { path: \"/nowhere\" }"_s;
}

void StringsTest::backButtonsReadTheLanguage()
{
    QFETCH(QString, page);
    TestContainer container;
    container->strings();
    finishEventLoopTurn();

    QQmlEngine engine;
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData((u"import Ciravo\n"_s + page).toUtf8(), QUrl(u"qrc:/test/Page.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QObject *button = nullptr;
    for (QObject *child : object->findChildren<QObject *>()) {
        // The class is matched by name, which needs no private Qt header. If a page had several
        // buttons, the last one found would be tested.
        if (child->inherits("QQuickAbstractButton"))
            button = child;
    }
    QVERIFY(button);
    // The arrow is part of the button's text in both languages, and only the word after it
    // changes.
    QCOMPARE(read(*button, "text"), u"\u2190 Back"_s);
    container->locale()->setLocale(u"vi"_s);
    QCOMPARE(read(*button, "text"), u"\u2190 Quay lại"_s);
}

// The texts given in one language read the same through Strings in both languages, and none is empty.
void StringsTest::fixedTextsAreConstantPropertiesInEitherLanguage()
{
    TestContainer container;
    Strings *strings = container->strings();
    finishEventLoopTurn();
    QVERIFY(!kFixedTexts.empty());
    // Vietnamese comes first because the container starts in English, so both passes make a real
    // switch.
    for (const QString &language : {u"vi"_s, u"en"_s}) {
        container->locale()->setLocale(language);
        // Proves that the table changed; otherwise equal texts in both passes would say nothing
        // about the language.
        QCOMPARE(strings->table().isVietnamese(), language == u"vi"_s);
        for (const FixedText &fixed : kFixedTexts) {
            // An unknown name gives index -1 and an invalid property, which the next check reports
            // by name.
            const QMetaProperty property = Strings::staticMetaObject.property(Strings::staticMetaObject.indexOfProperty(fixed.name));
            QVERIFY2(property.isValid() && property.isConstant(), fixed.name);
            QVERIFY2(!fixed.text().isEmpty(), fixed.name);
            QCOMPARE(read(*strings, fixed.name), fixed.text());
        }
    }
    // The interface is in English after the loop, yet these texts are still Vietnamese.
    QCOMPARE(FixedTexts::playerBack(), u"Quay lại"_s);
    QCOMPARE(FixedTexts::loginCodeFailed(u"403"_s), u"Không thể tạo login code: 403"_s);
}

QTEST_MAIN(StringsTest)
#include "StringsTest.moc"
