#pragma once

#include <QString>

// A byte count as text: "1.5 GB" from 2^30 bytes up, "12.3 MB" from 2^20 up, else whole
// kilobytes ("0 KB" for 500 bytes). Rounded to nearest.
QString formatBytes(qint64 bytes);
