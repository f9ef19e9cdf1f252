#pragma once

#include <QString>

// Text for the debug log with every address (any scheme written with "://") cut down to its scheme
// and host: user info, paths, queries and fragments of addresses often carry passwords, tokens or
// signed tickets.
// "Failed to open https://u:p@h.example/dl/TOKEN/a.mkv?k=1" -> "Failed to open https://h.example/…"
QString redactUrls(const QString &text);
