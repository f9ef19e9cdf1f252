/*
 * Answers the installation's identifier from the preferences, creating and storing one on first
 * use.
 */
#include "core/services/DeviceIdService.h"

#include "core/storage/PreferencesStore.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <array>

namespace {
// Renaming this key would give existing installations a new identifier.
const QString kDeviceIdKey = QStringLiteral("ciravo_device_id");

QString newDeviceId()
{
    std::array<quint32, 8> words; // 32 bytes
    // The length is counted in 32-bit words, so 8 fills the 32 bytes, whose SHA-256 digest makes
    // 64 hexadecimal characters.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

DeviceIdService::DeviceIdService(PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_prefs(preferences)
{
}

QCoro::Task<QString> DeviceIdService::getDeviceId()
{
    // Without a store the answer is empty, as an identifier that cannot be kept would differ on
    // each call.
    if (!m_prefs)
        co_return QString();
    const std::optional<QString> stored = m_prefs->getString(kDeviceIdKey);
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QString id = newDeviceId();
    m_prefs->setString(kDeviceIdKey, id);
    co_return id;
}
