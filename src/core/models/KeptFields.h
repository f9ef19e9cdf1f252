#pragma once

#include "core/models/MediaEnums.h"
#include "core/utils/JsonWriter.h"

#include <QMap>
#include <QString>
#include <QStringView>
#include <optional>

// What a record read and did not understand, kept as it came so that writing the record back loses
// nothing that a newer version stored in it: members it has no field for ("watchedBy"), and values of
// its own fields that it cannot take (an enumeration value added later), which it shows as its
// default meanwhile. Each value is held as compact JSON text; members are written in key order, so
// that both record readers give the same record.
class KeptFields {
public:
    bool isEmpty() const { return m_members.isEmpty() && m_values.isEmpty(); }
    bool operator==(const KeptFields &) const = default;

    // A member the record has no field for.
    void keepMember(const QString &key, const QString &json) { m_members.insert(key, json); }
    // A value of the record's own field `key` that it could not take.
    void keepValue(const QString &key, const QString &json) { m_values.insert(key, json); }
    void forgetValue(const QString &key) { m_values.remove(key); }

    // The kept value of the record's own field `key`, or none.
    std::optional<QString> value(const QString &key) const;
    // Writes the members the record has no field for, into the object being written.
    void writeMembers(JsonWriter &writer) const;
    // Writes the field `key` holding `value`: its name, or the value kept in its place while `value`
    // is still `shownAs`, the default it was read as.
    template <typename E>
    void writeEnum(JsonWriter &writer, const QString &key, E value, E shownAs) const
    {
        const std::optional<QString> keptValue = value == shownAs ? this->value(key) : std::nullopt;
        if (keptValue)
            writer.key(key).encodedValue(*keptValue);
        else
            writer.field(key, enumValueName(value));
    }

private:
    QMap<QString, QString> m_members;
    QMap<QString, QString> m_values;
};
