/*
 * Defines the logging categories; with QtInfoMsg as their default threshold, debug messages stay
 * off until a logging rule enables them.
 */
#include "core/Log.h"

Q_LOGGING_CATEGORY(lcHttp, "devserver.http", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServer, "devserver.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBackend, "devserver.backend", QtInfoMsg)
Q_LOGGING_CATEGORY(lcIdentity, "devserver.identity", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDocs, "devserver.firestore", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHosts, "devserver.hosts", QtInfoMsg)
