#pragma once

#include "core/Context.h"
#include "http/HttpMessage.h"

// Who is asking the back end (and its index servers): nobody, a user (by e-mail), or someone
// whose token was refused. The back end accepts its own session tokens and the identity
// service's ID tokens (the program swaps an expired session token for an ID token).
struct BackendCaller {
    enum class State { Anonymous, User, Refused };
    State state = State::Anonymous;
    QString email;
    QString uid;   // the identity account, when the token was an ID token

    static BackendCaller of(const HttpRequest &request, const Context &context);
    bool isUser() const { return state == State::User; }
};

// 401 with the back end's error form.
HttpResponse backendUnauthorized(const QString &why);
