#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The pages of the sign-in sheet, in order.
enum class LoginStep { email, otp, password, registration, deviceCode };

// What the sign-in sheet shows: an immutable value, changed only by copyWith. The error fields hold
// error keys ("otpIncorrect" ...) that the sheet turns into interface texts, or, for the password
// reset, the identity service's own message.
struct LoginState {
    static constexpr int kOtpLength = 6;

    LoginStep step = LoginStep::email;
    QString email;
    QStringList otp = QStringList(kOtpLength, QString());
    QString password;
    QString displayName;
    bool isLoading = false;
    bool isResetLoading = false;
    std::optional<QString> emailError;
    std::optional<QString> otpError;
    std::optional<QString> passwordError;
    std::optional<QString> displayNameError;
    std::optional<QString> resetError;
    std::optional<QString> deviceCodeError;

    struct Changes {
        std::optional<LoginStep> step = {};
        std::optional<QString> email = {};
        std::optional<QStringList> otp = {};
        std::optional<QString> password = {};
        std::optional<QString> displayName = {};
        std::optional<bool> isLoading = {};
        std::optional<bool> isResetLoading = {};
        std::optional<QString> emailError = {};
        std::optional<QString> otpError = {};
        std::optional<QString> passwordError = {};
        std::optional<QString> displayNameError = {};
        std::optional<QString> resetError = {};
        std::optional<QString> deviceCodeError = {};
        // A clear flag makes its error absent (and wins over a value given for it).
        bool clearEmailError = false;
        bool clearOtpError = false;
        bool clearPasswordError = false;
        bool clearDisplayNameError = false;
        bool clearResetError = false;
        bool clearDeviceCodeError = false;
    };
    LoginState copyWith(const Changes &changes) const;
};
