#pragma once

#include <QString>
#include <optional>
#include <utility>

// The outcome of reading a record from outside data: either a complete record or the reason it could
// not be read. A failed read never carries a partly filled record.
//
//   if (auto file = MediaFile::fromJson(value)) use(*file); else qDebug() << file.error();
template <typename T>
class ReadResult {
public:
    ReadResult(T value) : m_value(std::move(value)) {} // NOLINT: implicit on purpose
    static ReadResult failure(QString error)
    {
        ReadResult r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    // Why the read failed; empty on success.
    const QString &error() const { return m_error; }
    std::optional<T> toOptional() const & { return m_value; }
    std::optional<T> toOptional() && { return std::move(m_value); }

private:
    ReadResult() = default;
    std::optional<T> m_value;
    QString m_error;
};
