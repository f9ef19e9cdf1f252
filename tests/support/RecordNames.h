#pragma once

#include <QList>
#include <QStringList>

namespace TestRecords {

// The names of library records (files or groups), in their order.
template<typename Record>
QStringList namesOf(const QList<Record> &records)
{
    QStringList names;
    for (const Record &record : records)
        names.append(record.name);
    return names;
}

} // namespace TestRecords
