#include "core/net/ApiExceptions.h"

#include "core/l10n/FixedTexts.h"
namespace {
const char kUnauthorizedText[] = "UnauthorizedException";
} // namespace

ApiException::ApiException(std::optional<int> statusCode, QString message)
    : m_statusCode(statusCode)
    , m_message(std::move(message))
    , m_what(toString().toUtf8())
{
}

ApiException ApiException::transportFailure(std::optional<int> statusCode, QString message)
{
    ApiException failure(statusCode, std::move(message));
    failure.m_transport = true;
    return failure;
}

QString ApiException::toString() const
{
    const QString status = m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null");
    return QStringLiteral("ApiException(") + status + QStringLiteral("): ") + m_message;
}

QString NotFoundException::toString() const
{
    return FixedTexts::noMatchingFilm();
}

const char *NotFoundException::what() const noexcept
{
    static const QByteArray text = FixedTexts::noMatchingFilm().toUtf8();
    return text.constData();
}

QString UnauthorizedException::toString() const
{
    return QString::fromLatin1(kUnauthorizedText);
}

const char *UnauthorizedException::what() const noexcept
{
    return kUnauthorizedText;
}

QString exceptionText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->message();
    return QString::fromUtf8(error.what());
}
