/*
 * Reads a JSON object into memory at construction, answers every getter from that copy and hands
 * snapshots of it to a one-thread pool for writing. A change updates the copy, schedules a write
 * and then signals; the write starts on a later turn of the event loop. flush starts a scheduled
 * write at once and waits for the pool, and both the destructor and reload go through it before
 * the copy is lost or replaced. No lock guards the members, so calls belong on the object's own
 * thread.
 */
#include "core/storage/PreferencesStore.h"

#include "core/platform/DiskSync.h"

#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcPrefs, "ciravo.preferences")

namespace {

// Nothing unless the value is an array of strings alone: one number among them refuses the whole
// list rather than dropping an item. An empty array gives an empty list, which is a different
// answer from nothing.
std::optional<QStringList> stringListOf(const QJsonValue &v)
{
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

} // namespace

PreferencesStore::PreferencesStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_writer(new QThreadPool(this))
{
    m_writer->setMaxThreadCount(1); // writes stay in order
    // A negative timeout keeps the idle writer thread alive for the next write.
    m_writer->setExpiryTimeout(-1);
    load();
}

PreferencesStore::~PreferencesStore()
{
    // The timer of a scheduled write dies with this object, so the last changes would be lost
    // without this.
    flush();
}

void PreferencesStore::load()
{
    m_values = {};
    // Decided afresh at each load, since a reload may find a file that can be read or moved where
    // the earlier one could not.
    m_writable = true;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs).noquote() << "[Preferences] cannot open" << m_filePath << "-" << file.errorString();
        setAside();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before setAside renames it, as Windows may refuse to rename an open file.
    file.close();
    // Well-formed JSON whose root is not an object, such as [1, 2], is set aside as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcPrefs).noquote() << "[Preferences] unreadable store:" << error.errorString();
        setAside();
        return;
    }
    m_values = doc.object();
}

QString PreferencesStore::setAsideName(const QString &filePath)
{
    for (int n = 1;; ++n) {
        const QString candidate = filePath + QStringLiteral(".corrupt.") + QString::number(n);
        // exists() follows links and answers false for a dangling one, so isSymLink() is needed to
        // see that the name is taken. With ".corrupt.1" present, the answer is ".corrupt.2".
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void PreferencesStore::setAside()
{
    // Every unreadable file gets a name of its own, so an earlier one is never replaced; when it
    // cannot be moved, this run never writes over it.
    const QString target = setAsideName(m_filePath);
    if (!QFile::rename(m_filePath, target)) {
        qCWarning(lcPrefs).noquote() << "[Preferences] cannot set" << m_filePath
                                     << "aside; changes of this run will not be saved";
        m_writable = false;
        return;
    }
    DiskSync::folder(QFileInfo(m_filePath).absolutePath());
    qCWarning(lcPrefs).noquote() << "[Preferences] unreadable store kept as" << target;
}

void PreferencesStore::reload()
{
    // Scheduled changes go to disk first, or load would replace them with older values. In
    // read-only mode nothing is written, so they are dropped here. No changed signal tells of
    // values that differ after the load.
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
    return stringListOf(m_values.value(key));
}

QJsonValue PreferencesStore::value(const QString &key) const
{
    return m_values.value(key);
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // A whole number of the integer range: converting anything else (1e300) is undefined.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double d = v.toDouble();
    // The negated test also refuses NaN, for which both comparisons are false. The range includes
    // -2^63 but not 2^63; 3.0 gives 3, while 3.5 differs from its truncation and gives nothing.
    if (!(d >= -kTwoTo63 && d < kTwoTo63) || d != std::trunc(d))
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
    // Memory is updated before the signal, so a slot that reads the key sees the new value, though
    // it is not on disk yet. Setting an equal value still writes and signals.
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferencesStore::remove(const QString &key)
{
    // An absent key causes neither a write nor a signal, so callers may remove without checking
    // first.
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferencesStore::removeIf(const std::function<bool(const QString &)> &predicate)
{
    // The keys are copied because remove alters m_values during the loop.
    const QStringList all = m_values.keys();
    for (const QString &key : all) {
        if (predicate(key))
            remove(key);
    }
}

// Runs on the writer thread and works on its arguments alone. Only a missing folder is created and
// restricted; a failure is logged and not retried, but the next write carries the whole state
// again.
static void writeSnapshot(const QJsonObject &snapshot, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString error;
    if ((!QFileInfo::exists(folder) && !PrivateFiles::makePrivateDir(folder, &error))
        || !PrivateFiles::write(path, QJsonDocument(snapshot).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcPrefs).noquote() << "[Preferences]" << error;
}

void PreferencesStore::startWrite()
{
    // Cleared even when nothing will be written; left set, it would stop scheduleWrite from ever
    // arming another timer.
    m_writeScheduled = false;
    if (!m_writable || m_readOnly)
        return;
    // Implicitly shared: the writer serialises its own copy.
    const QJsonObject snapshot = m_values;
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
        // flush may have started this write already; the cleared flag then makes the late timer do
        // nothing.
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
