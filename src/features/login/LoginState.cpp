/*
 * Builds a new login state from an old one plus a set of optional changes and leaves the old one
 * untouched; a field without a value in the changes keeps what it had.
 */
#include "features/login/LoginState.h"

namespace {
template <typename T>
void apply(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// Errors need the extra flag because an absent value already means "keep the old one" and so
// cannot also mean "remove it".
void applyError(std::optional<QString> &field, const std::optional<QString> &value, bool clear)
{
    if (clear)
        field.reset();
    else if (value)
        field = value;
}
} // namespace

LoginState LoginState::copyWith(const Changes &c) const
{
    LoginState s = *this;
    apply(s.step, c.step);
    apply(s.email, c.email);
    apply(s.otp, c.otp);
    apply(s.password, c.password);
    apply(s.displayName, c.displayName);
    apply(s.isLoading, c.isLoading);
    apply(s.isResetLoading, c.isResetLoading);
    applyError(s.emailError, c.emailError, c.clearEmailError);
    applyError(s.otpError, c.otpError, c.clearOtpError);
    applyError(s.passwordError, c.passwordError, c.clearPasswordError);
    applyError(s.displayNameError, c.displayNameError, c.clearDisplayNameError);
    applyError(s.resetError, c.resetError, c.clearResetError);
    applyError(s.deviceCodeError, c.deviceCodeError, c.clearDeviceCodeError);
    return s;
}
