#pragma once

#include <QString>

// Text for the debug log with every http(s) address cut down to its scheme and host: paths, queries
// and user info of media addresses often carry tokens or signed tickets.
// "Failed to open https://u:p@h.example/dl/TOKEN/a.mkv?k=1" -> "Failed to open https://h.example/…"
QString redactUrls(const QString &text);
