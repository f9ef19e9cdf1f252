// The QML sources hold no text a person reads and no colour of their own: texts come from Strings,
// colours from Theme (the one file that defines them). The screens press through the shared control
// pieces (AppButton, AppToolButton, ...), whose accessible press does what their click does.

#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Finding {
    QString file;
    int line;
    QString text;
};

// A text-like property (or a script assignment to one) given a quoted literal with a letter in it,
// also as a branch of a condition or a piece joined to another text.
const QRegularExpression kLiteralText(QStringLiteral(
    R"re((?:^|[\s;{])(?:text|title|heading|label|placeholderText|ToolTip\.text|Accessible\.name|Accessible\.description|errorText|message)\s*[:=]\s*(?:[^"?\n]*\?\s*|[^"\n]*\+\s*)?"[^"]*\p{L})re"));
// A colour written out: hex, from components, or by name (a shade of a theme colour is fine).
const QRegularExpression kLiteralColour(QStringLiteral(
    R"re("#[0-9A-Fa-f]{3,8}"|Qt\.(?:rgba|hsla|hsva|rgb)\s*\((?!\s*Theme\.)|"(?:white|black|red|green|blue|gray|grey|yellow|orange|transparent)")re"));

// A control of Qt's button family made directly, not through its shared piece.
const QRegularExpression kRawControl(QStringLiteral(
    R"re((?<![\w.])(?:ToolButton|Button|RoundButton|DelayButton|ItemDelegate|AbstractButton|Switch|CheckBox|RadioButton|CheckDelegate|SwitchDelegate|RadioDelegate|MenuItem|TabButton)\s*\{)re"));
// The shared pieces: the one place each of those controls is made.
const QStringList kControlPieces{
    QStringLiteral("AppToolButton.qml"), QStringLiteral("AppButton.qml"),        QStringLiteral("AppItemDelegate.qml"),
    QStringLiteral("AppAbstractButton.qml"), QStringLiteral("AppSwitch.qml"),    QStringLiteral("AppCheckBox.qml"),
    QStringLiteral("AppCheckDelegate.qml"),  QStringLiteral("AppMenuItem.qml"),  QStringLiteral("AppTabButton.qml")};

QList<Finding> scan(const QString &folder, const QRegularExpression &pattern, const QStringList &skipped)
{
    QList<Finding> found;
    QDirIterator files(folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (skipped.contains(QFileInfo(path).fileName()))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QString code = line.section(QStringLiteral("//"), 0, 0); // comments may quote
            if (pattern.match(code).hasMatch())
                found.append({QDir(folder).relativeFilePath(path), number, line.trimmed()});
        }
    }
    return found;
}

QByteArray describe(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &f : findings)
        lines.append(QStringLiteral("%1:%2: %3").arg(f.file).arg(f.line).arg(f.text));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

class QmlSourcesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePatternsCatchWhatTheyAreFor_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("colour");
        QTest::newRow("text literal") << R"(Text { text: "Quay lại" })" << true << false;
        QTest::newRow("tooltip literal") << R"(ToolTip.text: "Audio")" << true << false;
        QTest::newRow("assigned in script") << R"(errorText = "Không tìm thấy file")" << true << false;
        QTest::newRow("text from Strings") << R"(text: Strings.playerBack)" << false << false;
        QTest::newRow("literal in a condition") << R"(text: all ? "Bỏ chọn" : "Chọn hết")" << true << false;
        QTest::newRow("literal joined to a number") << R"(text: count + " tập")" << true << false;
        QTest::newRow("text joined to a separator") << R"(Accessible.name: Strings.playerPosition + " " + text)" << false << false;
        QTest::newRow("text without letters") << R"(text: " / ")" << false << false;
        QTest::newRow("an icon name") << R"(name: "arrow-back")" << false << false;
        QTest::newRow("hex colour") << R"(color: "#E53935")" << false << true;
        QTest::newRow("named colour") << R"(color: "white")" << false << true;
        QTest::newRow("computed colour") << R"(color: Qt.rgba(1, 0, 0, 0.5))" << false << true;
        QTest::newRow("theme colour") << R"(color: Theme.onMedia)" << false << false;
        QTest::newRow("shade of a theme colour") << R"(color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2))" << false << false;
    }

    void thePatternsCatchWhatTheyAreFor()
    {
        QFETCH(QString, line);
        QFETCH(bool, text);
        QFETCH(bool, colour);
        QCOMPARE(kLiteralText.match(line).hasMatch(), text);
        QCOMPARE(kLiteralColour.match(line).hasMatch(), colour);
    }

    void thePatternCatchesRawControls_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("raw");
        QTest::newRow("tool button") << R"(    ToolButton {)" << true;
        QTest::newRow("inline component") << R"(    component PlayerButton: ToolButton {)" << true;
        QTest::newRow("delegate") << R"(            delegate: AbstractButton {)" << true;
        QTest::newRow("switch") << R"(Switch { id: box)" << true;
        QTest::newRow("shared piece") << R"(    component PlayerButton: AppToolButton {)" << false;
        QTest::newRow("theme button") << R"(AccentButton {)" << false;
        QTest::newRow("a property of the type") << R"(required property Button target)" << false;
    }
    void thePatternCatchesRawControls()
    {
        QFETCH(QString, line);
        QFETCH(bool, raw);
        QCOMPARE(kRawControl.match(line).hasMatch(), raw);
    }

    void controlsComeFromTheSharedPieces()
    {
        const QList<Finding> found = scan(QStringLiteral(CIRAVO_SOURCE_DIR "/src"), kRawControl, kControlPieces);
        QVERIFY2(found.isEmpty(), describe(found).constData());
    }

    void noLiteralTextInQml()
    {
        const QList<Finding> found = scan(QStringLiteral(CIRAVO_SOURCE_DIR "/src"), kLiteralText, {});
        QVERIFY2(found.isEmpty(), describe(found).constData());
    }

    void coloursOnlyFromTheTheme()
    {
        const QList<Finding> found = scan(QStringLiteral(CIRAVO_SOURCE_DIR "/src"), kLiteralColour, {QStringLiteral("Theme.qml")});
        QVERIFY2(found.isEmpty(), describe(found).constData());
    }

    // Every QML file of the module is a type named after its file: two files of one name would leave
    // the type to whichever the module's list names last, which changes when a folder is renamed.
    void typeNamesAreUnique()
    {
        QMap<QString, QStringList> byName;
        QDirIterator files(QStringLiteral(CIRAVO_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            byName[QFileInfo(path).completeBaseName()].append(path);
        }
        QStringList clashes;
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            if (it.value().size() > 1)
                clashes.append(it.value().join(QStringLiteral(" and ")));
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(QmlSourcesTest)
#include "QmlSourcesTest.moc"
