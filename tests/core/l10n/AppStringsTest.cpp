/*
 * Checks the English and Vietnamese text tables, the field list that describes them, the choice of
 * table by language code and the filling in of texts that depend on the settings. Most checks walk
 * AppStrings::fields(), whose entries pair a name with a pointer to member, so one loop can read
 * the same text from any table. The tables are shared constants; withSettings() returns a separate
 * filled copy.
 */
#include "core/config/AppSettings.h"
#include "core/l10n/AppStrings.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

class AppStringsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bothTablesAreComplete_data();
    void bothTablesAreComplete();
    void fieldListHasTheTableOrder();
    void tablesDifferWhereTheLanguagesDo();
    void methods_data();
    void methods();
    void l10nPicksVietnameseOnlyForVi_data();
    void l10nPicksVietnameseOnlyForVi();
    void settingTextsAreFilledFromTheSettings_data();
    void settingTextsAreFilledFromTheSettings();
    void constantTablesHoldNoAddress();
};

void AppStringsTest::bothTablesAreComplete_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << u"en"_s;
    QTest::newRow("vietnamese") << u"vi"_s;
}

// Adding or removing a text means changing the count of 145 here and in
// fieldListHasTheTableOrder(), as well as both tables.
void AppStringsTest::bothTablesAreComplete()
{
    QFETCH(QString, language);
    const AppStrings &table = language == u"vi" ? AppStrings::vietnamese() : AppStrings::english();
    QCOMPARE(table.languageCode, language);
    QCOMPARE(AppStrings::kFieldCount, std::size_t(145));
    QCOMPARE(AppStrings::fields().size(), std::size_t(145));
    for (const auto &field : AppStrings::fields()) {
        // The pointer to member picks this field's text out of whichever table the row chose.
        const QString &text = table.*field.member;
        QVERIFY2(!text.trimmed().isEmpty(), field.name);
    }
    // The record is nothing but its 145 texts.
    QCOMPARE(sizeof(AppStrings), 145 * sizeof(QString));
}

// The order of the list is part of what is checked, by a few fixed positions: a text inserted near
// the front moves "delete" from index 11 and "register" from index 74.
void AppStringsTest::fieldListHasTheTableOrder()
{
    const auto &fields = AppStrings::fields();
    // A set drops duplicates, so a name used twice would leave fewer than 145 entries.
    QSet<QByteArray> names;
    for (const auto &field : fields)
        names.insert(field.name);
    QCOMPARE(names.size(), 145);
    QCOMPARE(fields.front().name, "languageCode");
    QCOMPARE(fields[1].name, "tabAll");
    QCOMPARE(fields[11].name, "delete");
    QCOMPARE(fields[74].name, "register");
    QCOMPARE(fields.back().name, "loading");
    // delete and register are C++ keywords, so the members carry an underscore while the listed
    // names do not.
    QVERIFY(fields[11].member == &AppStrings::delete_);
    QVERIFY(fields[74].member == &AppStrings::register_);
}

void AppStringsTest::tablesDifferWhereTheLanguagesDo()
{
    const AppStrings &en = AppStrings::english();
    const AppStrings &vi = AppStrings::vietnamese();
    // A sample across the table, including texts whose meaning differs between the languages.
    QCOMPARE(en.tabAll, u"All"_s);
    QCOMPARE(vi.tabAll, u"Tất Cả"_s);
    QCOMPARE(en.delete_, u"Delete"_s);
    QCOMPARE(vi.delete_, u"Xoá"_s);
    QCOMPARE(en.register_, u"Register"_s);
    QCOMPARE(vi.register_, u"Đăng ký tài khoản"_s);
    QCOMPARE(en.restoreBackup, u"Restore backup"_s);
    QCOMPARE(vi.restoreBackup, u"Đồng bộ từ server"_s);
    QCOMPARE(en.clearData, u"Clear Data"_s);
    QCOMPARE(vi.clearData, u"Xóa cache"_s);
    QCOMPARE(en.invalidCode, u"Invalid code"_s);
    QCOMPARE(vi.invalidCode, u"Dữ liệu nhập không đúng"_s);
    // The character between A and Z is an en dash, not a hyphen.
    QCOMPARE(en.sortNameAz, u"Name A\u2013Z"_s);
    QCOMPARE(en.storageServicesSubtitle, u"Sign in again if a link expires or gets rate-limited."_s);
    QCOMPARE(vi.storageServicesSubtitle,
             u"Ciravo lấy link phát trực tiếp từ các tài khoản này. Đăng nhập lại nếu link hết hạn hoặc bị giới hạn tốc độ."_s);
    // The placeholder is part of the stored text in both languages, so a translation has to keep
    // it spelled exactly so.
    QCOMPARE(en.deleteAccountError, u"Error deleting account: {error}"_s);
    QCOMPARE(vi.deleteAccountError, u"Lỗi khi xóa tài khoản: {error}"_s);
    QCOMPARE(en.websiteLink, u"Tavrin Website"_s);
    QCOMPARE(vi.websiteLink, u"Website Tavrin"_s);
    QCOMPARE(en.facebookFanpage, u"Facebook Fanpage"_s);
    QCOMPARE(vi.facebookFanpage, u"Fanpage Facebook"_s);

    // Counts fields whose text is identical in both tables. A Vietnamese entry left in English
    // would raise the count, and more than two fail the test.
    int same = 0;
    for (const auto &field : AppStrings::fields())
        same += (en.*field.member == vi.*field.member);
    // Only a few texts read the same in both languages ("Email").
    QVERIFY2(same <= 2, qPrintable(QString::number(same)));
}

// The method column holds a method name and, after a space, its number: "nAdded 3" stands for
// nAdded(3). Rows without a number use a fixed text argument chosen in methods().
void AppStringsTest::methods_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expected");

    // Names and methods are plain ASCII, so Latin-1 is enough for them. The expected text can be
    // Vietnamese and is passed as a QString.
    const auto row = [](const char *name, const char *language, const char *method, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(language) << QString::fromLatin1(method) << expected;
    };
    row("en nAdded 3", "en", "nAdded 3", u"Added 3 movies"_s);
    // The texts have no singular form: 1 gives "1 movies", and likewise "1 eps" and "1 items"
    // below.
    row("en nAdded 1", "en", "nAdded 1", u"Added 1 movies"_s);
    row("vi nAdded 3", "vi", "nAdded 3", u"Đã thêm 3 phim"_s);
    row("en nEpisodes 3", "en", "nEpisodes 3", u"3 eps"_s);
    row("en nEpisodes 1", "en", "nEpisodes 1", u"1 eps"_s);
    row("vi nEpisodes 3", "vi", "nEpisodes 3", u"3 tập"_s);
    row("en nextEpisodeInN 5", "en", "nextEpisodeInN 5", u"Next episode in 5s"_s);
    row("vi nextEpisodeInN 5", "vi", "nextEpisodeInN 5", u"Tập tiếp theo sau 5s"_s);
    row("en nextEpisodeInN 0", "en", "nextEpisodeInN 0", u"Next episode in 0s"_s);
    row("en fileAdded", "en", "fileAdded", u"Added: Tập 01.mkv"_s);
    row("vi fileAdded", "vi", "fileAdded", u"Đã thêm: Tập 01.mkv"_s);
    // The caller passes "txt" without a dot; the dot in the result comes from the text itself.
    row("en unsupportedFormat", "en", "unsupportedFormat", u"Unsupported format: .txt"_s);
    row("vi unsupportedFormat", "vi", "unsupportedFormat", u"Định dạng không hỗ trợ: .txt"_s);
    row("en addNItems 12", "en", "addNItems 12", u"Add 12 items"_s);
    row("en addNItems 1", "en", "addNItems 1", u"Add 1 items"_s);
    row("vi addNItems 12", "vi", "addNItems 12", u"Thêm 12 mục"_s);
    row("en nItems 1", "en", "nItems 1", u"1 items"_s);
    // Numbers are written without a thousands separator in both languages.
    row("en nItems 12345", "en", "nItems 12345", u"12345 items"_s);
    row("vi nItems 12345", "vi", "nItems 12345", u"12345 mục"_s);
    row("en nEpisodesLoaded 40", "en", "nEpisodesLoaded 40", u"40 eps loaded"_s);
    row("en nEpisodesLoaded 1", "en", "nEpisodesLoaded 1", u"1 eps loaded"_s);
    row("vi nEpisodesLoaded 40", "vi", "nEpisodesLoaded 40", u"40 tập đã tải"_s);
    row("en nSelected 2", "en", "nSelected 2", u"2 selected"_s);
    row("en nSelected 1", "en", "nSelected 1", u"1 selected"_s);
    row("vi nSelected 2", "vi", "nSelected 2", u"Đã chọn 2"_s);
}

void AppStringsTest::methods()
{
    QFETCH(QString, language);
    QFETCH(QString, method);
    QFETCH(QString, expected);
    const AppStrings &t = l10n(language);
    // Splits "nAdded 3" at the space into the name "nAdded" and the number 3.
    const QString name = method.section(u' ', 0, 0);
    // A row without a number has an empty second part, which toInt() turns into 0. The methods
    // that take a text do not use it.
    const int n = method.section(u' ', 1, 1).toInt();
    QString actual;
    // A method added to the data needs a branch here too. An unknown name ends in QFAIL, so a
    // mistyped row cannot pass unnoticed.
    if (name == u"nAdded")
        actual = t.nAdded(n);
    else if (name == u"nEpisodes")
        actual = t.nEpisodes(n);
    else if (name == u"nextEpisodeInN")
        actual = t.nextEpisodeInN(n);
    else if (name == u"fileAdded")
        actual = t.fileAdded(u"Tập 01.mkv"_s);
    else if (name == u"unsupportedFormat")
        actual = t.unsupportedFormat(u"txt"_s);
    else if (name == u"addNItems")
        actual = t.addNItems(n);
    else if (name == u"nItems")
        actual = t.nItems(n);
    else if (name == u"nEpisodesLoaded")
        actual = t.nEpisodesLoaded(n);
    else if (name == u"nSelected")
        actual = t.nSelected(n);
    else
        QFAIL(qPrintable(u"unknown method "_s + name));
    QCOMPARE(actual, expected);
}

// Only the exact code "vi" selects Vietnamese. Any other code, and an empty one, falls back to
// English and is not treated as an error.
void AppStringsTest::l10nPicksVietnameseOnlyForVi_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("vi") << u"vi"_s << u"vi"_s;
    QTest::newRow("en") << u"en"_s << u"en"_s;
    QTest::newRow("fr") << u"fr"_s << u"en"_s;
    QTest::newRow("empty") << QString() << u"en"_s;
    QTest::newRow("iw") << u"iw"_s << u"en"_s;
    QTest::newRow("he") << u"he"_s << u"en"_s;
    // The match covers the whole string, so a caller that has a locale name must cut it down to
    // the language before asking.
    QTest::newRow("vi_VN is not a language code") << u"vi_VN"_s << u"en"_s;
}

void AppStringsTest::l10nPicksVietnameseOnlyForVi()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const AppStrings &table = l10n(code);
    QCOMPARE(table.languageCode, expected);
    // Compares addresses, not contents: l10n() has to hand out the shared table itself, not a copy
    // of it.
    QCOMPARE(&table, expected == u"vi" ? &AppStrings::vietnamese() : &AppStrings::english());
}

// The expected prompt mixes two kinds of gaps: the support address is already filled in, while
// {email} stays, since it is known only when the prompt is shown.
void AppStringsTest::settingTextsAreFilledFromTheSettings_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typeToConfirm");
    QTest::addColumn<QString>("resetPrompt");
    QTest::newRow("en") << u"en"_s << u"Enter \"example.test\" to confirm:"_s
                        << u"Send password reset email to {email}?\n"
                           u"If you do not receive it, contact support: help@example.test"_s;
    QTest::newRow("vi") << u"vi"_s << u"Nhập \"example.test\" để xác nhận:"_s
                        << u"Gửi email đặt lại mật khẩu tới {email}?\n"
                           u"Nếu không nhận được email reset, liên hệ hỗ trợ: help@example.test"_s;
}

void AppStringsTest::settingTextsAreFilledFromTheSettings()
{
    QFETCH(QString, language);
    QFETCH(QString, typeToConfirm);
    QFETCH(QString, resetPrompt);

    // Values unlike the defaults, so a text filled from the defaults instead of from this object
    // would fail the comparison.
    AppSettings settings = AppSettings::defaults();
    settings.makerDomain = u"example.test"_s;
    settings.supportEmail = u"help@example.test"_s;
    const AppStrings &constant = l10n(language);
    // A copy with its own texts. The shared table must stay as it was, which the comparisons with
    // it below depend on.
    const AppStrings filled = constant.withSettings(settings);

    QCOMPARE(filled.clearDataTypeToConfirm, typeToConfirm);
    QCOMPARE(filled.resetPasswordPrompt, resetPrompt);
    // The value placeholders stay for the screens to fill.
    QCOMPARE(filled.deleteAccountError, constant.deleteAccountError);
    QVERIFY(filled.deleteAccountError.contains(u"{error}"));
    // Every other text is untouched.
    int changed = 0;
    // Exactly two fields may differ, the two compared above. A third text that takes a value from
    // the settings needs a higher count here and a comparison of its own.
    for (const auto &field : AppStrings::fields())
        changed += (filled.*field.member != constant.*field.member);
    QCOMPARE(changed, 2);
    QCOMPARE(filled.languageCode, language);
    QCOMPARE(filled.nEpisodes(3), constant.nEpisodes(3));
}

// The constant tables keep gaps where an address belongs, so a changed setting cannot be
// contradicted by a text with a fixed address.
void AppStringsTest::constantTablesHoldNoAddress()
{
    const AppSettings defaults = AppSettings::defaults();
    // The list holds pointers, so the shared tables are walked in place and not copied.
    for (const AppStrings *table : {&AppStrings::english(), &AppStrings::vietnamese()}) {
        for (const auto &field : AppStrings::fields()) {
            const QString &text = table->*field.member;
            QVERIFY2(!text.contains(defaults.makerDomain), field.name);
            QVERIFY2(!text.contains(defaults.supportEmail), field.name);
            // Wider than the two checks above: it catches any mail address, not just the default
            // support one.
            QVERIFY2(!text.contains(u'@'), field.name);
        }
    }
}

QTEST_GUILESS_MAIN(AppStringsTest)
#include "AppStringsTest.moc"
