#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QSqlQuery;

// The devserver's SQLite file in its data dir: identity accounts, refresh tokens, documents,
// the back end's accounts and its one-time codes. Every statement is prepared with bound values.
class Database {
public:
    bool open(const QString &path, QString *error);
    QSqlDatabase handle() const { return QSqlDatabase::database(m_connection); }

    // Prepares and runs one statement; logs and answers false on failure.
    bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {}) const;

private:
    QString m_connection = QStringLiteral("devserver");
};
