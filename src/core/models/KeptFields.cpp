/*
 * Looks up kept values and writes kept members back without parsing their text.
 */
#include "core/models/KeptFields.h"

#include "core/utils/JsonWriter.h"

std::optional<QString> KeptFields::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void KeptFields::writeMembers(JsonWriter &writer) const
{
    // The held text is already JSON, so it goes out as encoded, not as a string to be quoted
    // again.
    for (auto member = m_members.cbegin(); member != m_members.cend(); ++member)
        writer.key(member.key()).encodedValue(member.value());
}
