#include "core/storage/PreferencesStore.h"

#include "core/storage/PrivateFiles.h"
#include "core/utils/LargePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <future>
#include <mutex>

Q_LOGGING_CATEGORY(lcPrefs, "ciravo.preferences")

namespace {

// Lists shorter than this are read with the rest of the file: keeping them as text gains nothing.
constexpr qsizetype kListKeptAsTextFrom = 32 * 1024;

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

// What opening the file found; made on any thread.
struct FileContents {
    enum class Outcome { Missing, CannotOpen, Unreadable, Read };
    Outcome outcome = Outcome::Missing;
    QString problem; // why it could not be opened or read
    QJsonObject values;
    QHash<QString, PreferencesFile::ListText> lists;
};

FileContents readContents(const QString &filePath, qsizetype listKeptAsTextFrom)
{
    FileContents contents;
    QFile file(filePath);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.outcome = FileContents::Outcome::CannotOpen;
        contents.problem = file.errorString();
        return contents;
    }
    // A large library's file is megabytes, held until its lists are read: one buffer in large pages.
    PreferencesFile::Split split = PreferencesFile::split(readRestOfFile(file), listKeptAsTextFrom);
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(split.rest, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        contents.outcome = FileContents::Outcome::Unreadable;
        contents.problem = error.errorString();
        return contents;
    }
    contents.outcome = FileContents::Outcome::Read;
    contents.values = doc.object();
    contents.lists = std::move(split.lists);
    return contents;
}

// The one read ahead of the program's start, until a store takes it.
struct ReadAhead {
    std::mutex mutex;
    QString filePath;
    std::future<FileContents> contents;
};

ReadAhead &readAheadSlot()
{
    static ReadAhead slot;
    return slot;
}

std::optional<FileContents> takeReadAhead(const QString &filePath)
{
    ReadAhead &slot = readAheadSlot();
    std::future<FileContents> contents;
    {
        const std::lock_guard lock(slot.mutex);
        if (!slot.contents.valid() || slot.filePath != filePath)
            return std::nullopt;
        contents = std::move(slot.contents);
        slot.filePath.clear();
    }
    return contents.get();
}

} // namespace

void PreferencesStore::readAhead(const QString &filePath)
{
    ReadAhead &slot = readAheadSlot();
    const std::lock_guard lock(slot.mutex);
    if (slot.contents.valid())
        return;
    slot.filePath = filePath;
    slot.contents = std::async(std::launch::async, readContents, filePath, kListKeptAsTextFrom);
}

void PreferencesStore::settleReadAhead()
{
    ReadAhead &slot = readAheadSlot();
    std::future<FileContents> contents;
    {
        const std::lock_guard lock(slot.mutex);
        contents = std::move(slot.contents);
        slot.filePath.clear();
    }
    if (contents.valid())
        contents.wait();
}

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
    m_values = {};
    m_lists.clear();
    m_writable = true;
    std::optional<FileContents> readAhead = takeReadAhead(m_filePath);
    FileContents contents = readAhead ? std::move(*readAhead) : readContents(m_filePath, kListKeptAsTextFrom);
    switch (contents.outcome) {
    case FileContents::Outcome::Missing:
        return;
    case FileContents::Outcome::CannotOpen:
        qCWarning(lcPrefs).noquote() << "[Preferences] cannot open" << m_filePath << "-" << contents.problem;
        setAside();
        return;
    case FileContents::Outcome::Unreadable:
        qCWarning(lcPrefs).noquote() << "[Preferences] unreadable store:" << contents.problem;
        setAside();
        return;
    case FileContents::Outcome::Read:
        m_values = std::move(contents.values);
        m_lists = std::move(contents.lists);
        return;
    }
}

QString PreferencesStore::setAsideName(const QString &filePath)
{
    for (int n = 1;; ++n) {
        const QString candidate = filePath + QStringLiteral(".corrupt.") + QString::number(n);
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
    PrivateFiles::syncFolder(QFileInfo(m_filePath).absolutePath());
    qCWarning(lcPrefs).noquote() << "[Preferences] unreadable store kept as" << target;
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
    const auto list = m_lists.constFind(key);
    if (list != m_lists.constEnd())
        return list->decode();
    return stringListOf(m_values.value(key));
}

PreferencesStore::Utf8ListReader PreferencesStore::utf8StringListReader(const QString &key) const
{
    const auto list = m_lists.constFind(key);
    if (list != m_lists.constEnd())
        return [text = *list](PreferencesFile::Utf8ListSink &sink) { return text.decodeUtf8Into(sink); };
    return [value = m_values.value(key)](PreferencesFile::Utf8ListSink &sink) {
        const std::optional<QStringList> strings = stringListOf(value);
        if (!strings)
            return false;
        qsizetype bytes = 0;
        for (const QString &s : *strings)
            bytes += s.size();
        sink.expect(strings->size(), bytes);
        for (const QString &s : *strings)
            sink.take(s.toUtf8());
        return true;
    };
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // A whole number of the integer range: converting anything else (1e300) is undefined.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double d = v.toDouble();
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
    m_lists.remove(key);
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferencesStore::remove(const QString &key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    m_lists.remove(key);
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

static void writeSnapshot(const QJsonObject &snapshot, const QHash<QString, PreferencesFile::ListText> &lists,
                          const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString error;
    if ((!QFileInfo::exists(folder) && !PrivateFiles::makePrivateDir(folder, &error))
        || !PrivateFiles::write(path, PreferencesFile::compose(snapshot, lists), &error))
        qCWarning(lcPrefs).noquote() << "[Preferences]" << error;
}

void PreferencesStore::startWrite()
{
    m_writeScheduled = false;
    if (!m_writable || m_readOnly)
        return;
    // Implicitly shared: the writer serialises its own copies.
    const QJsonObject snapshot = m_values;
    const QHash<QString, PreferencesFile::ListText> lists = m_lists;
    const QString path = m_filePath;
    m_writer->start([snapshot, lists, path] { writeSnapshot(snapshot, lists, path); });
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
