#pragma once

#include <QString>

// The texts the program shows in one language whatever the interface language is: the window and
// brand marks, the device gate, the player page and its track sheets, and the error texts of the
// services (which screens show as they are). The translated texts are the two tables of AppStrings;
// these are the rest, all in this one place. QML reads them as constant properties of `Strings`.
//
//   X(name, text)   FixedTexts::name() in C++, Strings.name in QML
#define CIRAVO_FIXED_TEXTS(X) \
    X(windowTitle, "Ciravo Mobile") \
    X(brandName, "Ciravo") \
    X(lanBadge, "LAN") \
    X(fshareVipLabel, "Fshare VIP") \
    X(pikpakVipLabel, "PikPak VIP") \
    X(webdavLabel, "NAS (WebDAV)") \
    X(notFoundCode, "404") \
    X(backArrow, "\u2190") \
    X(deviceBlockedTitle, "Thiết bị bị khoá") \
    X(deviceBlockedMessage, "Thiết bị này đã bị khoá. Liên hệ hỗ trợ để biết thêm chi tiết.") \
    X(updateRequiredTitle, "Vui lòng cập nhật") \
    X(updateRequiredMessage, "Phiên bản này đã hết hạn. Cập nhật Ciravo để tiếp tục sử dụng.") \
    X(playerFileNotFound, "Không tìm thấy file") \
    X(playerBack, "Quay lại") \
    X(audioTracks, "Audio") \
    X(subtitleTracks, "Subtitle") \
    X(addSubtitleFromFile, "Thêm subtitle từ file") \
    X(subtitleFontSize, "Font size") \
    X(subtitleBackground, "Nền phụ đề") \
    X(trackAuto, "Auto") \
    X(trackOff, "Tắt") \
    X(noMatchingFilm, "Không tìm thấy phim phù hợp") \
    X(unsupportedLink, "Định dạng liên kết không hỗ trợ") \
    X(badGoogleDriveLink, "Link Google Drive không đúng định dạng") \
    X(badFshareLink, "Link Fshare không đúng định dạng") \
    X(fshareWrongAccount, "Sai tài khoản hoặc mật khẩu Fshare") \
    X(fshareLoginFailed, "Không thể đăng nhập tài khoản Fshare") \
    X(fshareNoDownloadLink, "Không lấy được link tải Fshare VIP") \
    X(fshareNotConfigured, "Chưa cấu hình tài khoản Fshare VIP. Hãy vào Cài đặt để thiết lập.") \
    X(nasUnreachable, "Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS.") \
    X(nasConnectionError, "Lỗi kết nối NAS.") \
    X(webdavWrongAccount, "Sai tài khoản hoặc mật khẩu WebDAV.") \
    X(webdavNotConfigured, "Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập.") \
    X(identityTokenUnavailable, "Không thể lấy Firebase ID Token") \
    X(registrationWithoutToken, "Đăng ký thất bại, không nhận được token") \
    X(userFromTokenFailed, "Không thể xác thực người dùng từ token")

namespace FixedTexts {

#define CIRAVO_FIXED_TEXT_DECLARE(name, text) QString name();
CIRAVO_FIXED_TEXTS(CIRAVO_FIXED_TEXT_DECLARE)
#undef CIRAVO_FIXED_TEXT_DECLARE

// Texts with a value in them.
QString trackFallback(const QString &id);             // "Track 3"
QString systemError(int status);                      // "Lỗi hệ thống (500)"
QString loginCodeFailed(const QString &reason);       // "Không thể tạo login code: 403"
QString nasAnsweredWithError(int status);             // "NAS trả về lỗi (500)."
// Why the library is not replaced by the cloud copy after a failed push.
QString cloudCopyOlderThanLibrary(const QString &pushError);

} // namespace FixedTexts
