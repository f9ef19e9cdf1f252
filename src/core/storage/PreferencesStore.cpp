#include "core/storage/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPrefs, "ciravo.preferences")

PreferencesStore::PreferencesStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_writer(new QThreadPool(this))
{
    m_writer->setMaxThreadCount(1); // writes stay in order
    m_writer->setExpiryTimeout(-1);
    load();
}

PreferencesStore::~PreferencesStore()
{
    flush();
}

void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists()) {
        m_values = {};
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs) << "[Preferences] cannot read" << m_filePath << file.errorString();
        m_values = {};
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcPrefs) << "[Preferences] unreadable store kept aside:" << error.errorString();
        QFile::remove(m_filePath + QStringLiteral(".corrupt"));
        QFile::rename(m_filePath, m_filePath + QStringLiteral(".corrupt"));
        m_values = {};
        return;
    }
    m_values = doc.object();
}

void PreferencesStore::reload()
{
    flush();
    load();
}

bool PreferencesStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

QStringList PreferencesStore::keys() const
{
    return m_values.keys();
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue &e : array) {
        if (!e.isString())
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

void PreferencesStore::setString(const QString &key, const QString &value) { set(key, value); }
void PreferencesStore::setInt(const QString &key, qint64 value) { set(key, double(value)); }
void PreferencesStore::setDouble(const QString &key, double value) { set(key, value); }
void PreferencesStore::setBool(const QString &key, bool value) { set(key, value); }

void PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    set(key, QJsonArray::fromStringList(value));
}

void PreferencesStore::set(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferencesStore::remove(const QString &key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferencesStore::removeIf(const std::function<bool(const QString &)> &predicate)
{
    const QStringList all = m_values.keys();
    for (const QString &key : all) {
        if (predicate(key))
            remove(key);
    }
}

static void writeSnapshot(const QJsonObject &snapshot, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "[Preferences] cannot write" << path << out.errorString();
        return;
    }
    out.write(QJsonDocument(snapshot).toJson(QJsonDocument::Compact));
    if (!out.commit())
        qCWarning(lcPrefs) << "[Preferences] cannot write" << path << out.errorString();
}

void PreferencesStore::startWrite()
{
    m_writeScheduled = false;
    const QJsonObject snapshot = m_values; // implicitly shared; the writer serialises its own copy
    const QString path = m_filePath;
    m_writer->start([snapshot, path] { writeSnapshot(snapshot, path); });
}

void PreferencesStore::scheduleWrite()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    // Coalesce every change made in this turn of the event loop into one write.
    QTimer::singleShot(0, this, [this] {
        if (m_writeScheduled)
            startWrite();
    });
}

void PreferencesStore::flush()
{
    if (m_writeScheduled)
        startWrite();
    m_writer->waitForDone();
}
