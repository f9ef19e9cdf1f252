/*
 * Keeps pairs of name and text in one macro list and turns each pair into a function declaration.
 * The list takes another macro as X, so the same pairs can produce different code: declarations
 * here, definitions in FixedTexts.cpp. A new plain text therefore needs one line in the list,
 * while a text with a value needs a declaration below and a definition by hand. Names must be
 * unique within the list, since a repeated one would be defined twice and not compile. Some
 * entries are fragments to be joined with a value, such as " tập" or "Lỗi: ", and their outer
 * spaces are part of the text.
 */
#pragma once

#include <QString>

// The texts the program shows in one language whatever the interface language is: the window and
// brand marks, the device gate, the sign-in sheet's device-code page and the device code dialog, the
// player page and its track sheets, the host account dialogs, the film-info page and its metadata
// sheet, and the error texts of the services (which screens show as they are). The translated texts are the two tables of AppStrings;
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
    X(userFromTokenFailed, "Không thể xác thực người dùng từ token") \
    X(busyProcessing, "Đang xử lý...") \
    X(sortAzChip, "A–Z") \
    X(mergeSelectedEpisodes, "Gộp các tập phim đã chọn thành 1 bộ") \
    X(inputBarHint, "Paste link media stream") \
    X(seriesBadge, "TV") \
    X(filmBadge, "PHIM") \
    X(seriesNameTitle, "Nhập tên phim bộ") \
    X(seriesNameHint, "Tên phim bộ") \
    X(seriesNameConfirm, "Đồng ý") \
    X(selectAllShort, "Chọn hết") \
    X(deselectAllShort, "Bỏ chọn") \
    X(episodeCountSuffix, " tập") \
    X(deviceCodeTitle, "Đăng nhập bằng code") \
    X(deviceCodeHowTo, "Mở Ciravo trên điện thoại → Tài khoản → Lấy code cho Windows/TV") \
    X(deviceCodeHint, "XXXX") \
    X(deviceCodeLogin, "Đăng nhập") \
    X(deviceCodeBack, "Quay lại") \
    X(deviceCodeInvalid, "Code không hợp lệ hoặc đã hết hạn. Vui lòng lấy code mới.") \
    X(deviceCodeFailed, "Đã có lỗi xảy ra. Vui lòng thử lại.") \
    X(emailHint, "Email") \
    X(signInWithPhoneCode, "Đăng nhập bằng code từ điện thoại") \
    X(showPassword, "Hiện mật khẩu") \
    X(hidePassword, "Ẩn mật khẩu") \
    X(needSignInForCode, "Cần đăng nhập để tạo code") \
    X(deviceCodeDialogTitle, "Đăng nhập Windows/TV") \
    X(deviceCodeDialogText, "Nhập code này trên Windows hoặc TV:") \
    X(deviceCodeUnavailable, "Không thể tạo code. Vui lòng thử lại.") \
    X(deviceCodeExpiresIn, "Hết hạn sau ") \
    X(deviceCodeNote, "Code chỉ dùng một lần, tự động làm mới khi hết hạn.") \
    X(deviceCodeRefresh, "Làm mới") \
    X(deviceCodeClose, "Đóng") \
    X(playerEnterFullScreen, "Toàn màn hình") \
    X(playerExitFullScreen, "Thu nhỏ") \
    X(playerPlay, "Phát") \
    X(playerPause, "Tạm dừng") \
    X(playerReplay10, "Lùi 10 giây") \
    X(playerForward10, "Tới 10 giây") \
    X(playerSeekBar, "Thanh tua") \
    X(playerPosition, "Thời gian phát") \
    X(unnamedDisplayName, "Chưa đặt tên hiển thị") \
    X(defaultUserName, "Người dùng Ciravo") \
    X(todayAt, "Hôm nay · ") \
    X(yesterdayAt, "Hôm qua · ") \
    X(folderNotShared, "Không tìm thấy thư mục. Hãy chắc chắn link đã được chia sẻ công khai.") \
    X(onThisDevice, "Trên thiết bị") \
    X(pikpakEmptyCaptcha, "PikPak captcha_token trống") \
    X(pikpakWrongAccount, "Sai tài khoản hoặc mật khẩu PikPak") \
    X(pikpakLoginFailed, "Không thể đăng nhập tài khoản PikPak") \
    X(pikpakNoPlayLink, "Không lấy được link phát PikPak") \
    X(pikpakNotConfigured, "Chưa cấu hình tài khoản PikPak VIP. Hãy vào Cài đặt để thiết lập.") \
    X(accountPromptClose, "Đóng") \
    X(accountPromptUpdate, "Cập nhật") \
    X(fshareAccountTitle, "Tài khoản Fshare VIP") \
    X(fshareAccountConnected, "Đã kết nối tài khoản Fshare VIP.") \
    X(fshareAccountNoSuggestion, "Chưa có tài khoản Fshare nào được đồng bộ từ Cloud. Vui lòng thêm tài khoản trên điện thoại hoặc máy tính trước.") \
    X(fshareAccountChooseSuggestion, "Chọn tài khoản Fshare đã đồng bộ từ Cloud để kết nối.") \
    X(cloudAccountCardTitle, "Tài khoản từ Cloud") \
    X(removeAccountLabel, "Xoá tài khoản") \
    X(fshareAccountPromptTitle, "Tài khoản Fshare") \
    X(fshareAccountPromptText, "Bạn chưa nhập tài khoản Fshare. Vui lòng cập nhật tài khoản Fshare.") \
    X(pikpakAccountTitle, "Tài khoản PikPak VIP") \
    X(pikpakAccountConnected, "Đã kết nối tài khoản PikPak VIP.") \
    X(pikpakAccountNoSuggestion, "Chưa có tài khoản PikPak nào được đồng bộ từ Cloud. Vui lòng thêm tài khoản trên điện thoại hoặc máy tính trước.") \
    X(pikpakAccountChooseSuggestion, "Chọn tài khoản PikPak đã đồng bộ từ Cloud để kết nối.") \
    X(pikpakAccountPromptTitle, "Tài khoản PikPak") \
    X(pikpakAccountPromptText, "Bạn chưa nhập tài khoản PikPak. Vui lòng cập nhật tài khoản PikPak.") \
    X(webdavAccountTitle, "Kết nối NAS (WebDAV)") \
    X(webdavAccountConnected, "Đã kết nối NAS (WebDAV).") \
    X(webdavAccountNoSuggestion, "Chưa có NAS nào được đồng bộ từ Cloud. Vui lòng thêm NAS trên điện thoại hoặc máy tính trước.") \
    X(webdavAccountChooseSuggestion, "Chọn NAS đã đồng bộ từ Cloud để kết nối.") \
    X(webdavAccountCardTitle, "NAS từ Cloud") \
    X(webdavAccountRemoveLabel, "Xoá NAS") \
    X(filmNotFound, "Không tìm thấy thông tin") \
    X(fetchMetadataTip, "Tải thông tin & Poster") \
    X(metadataLookupFailed, "Không tìm được thông tin: ") \
    X(episodesLoadFailed, "Không tải được danh sách") \
    X(footerRetry, "Thử lại") \
    X(footerLoadMore, "Tải thêm") \
    X(watchResume, "Xem tiếp") \
    X(watchStart, "Xem phim") \
    X(ratingPrefix, "★ ") \
    X(factsSeparator, " · ") \
    X(metadataSearchLabel, "Nhập tên phim hoặc link TMDB") \
    X(metadataSearchButton, "Tìm") \
    X(bestMatch, "Kết quả tốt nhất") \
    X(sheetClose, "Đóng") \
    X(confirmMetadataTitle, "Xác nhận thông tin") \
    X(invalidMetadataId, "ID không hợp lệ") \
    X(metadataIdNotFound, "Không tìm thấy phim với ID này") \
    X(errorPrefix, "Lỗi: ") \
    X(metadataHintPrefix, "VD: Logan hoặc ") \
    X(audioThuyetMinh, "Thuyết Minh") \
    X(audioLongTieng, "Lồng Tiếng") \
    X(audioVietSub, "Việt Sub") \
    X(notDownloadable, "File này không hỗ trợ tải offline") \
    X(deleteOfflineTitle, "Xóa file offline?") \
    X(deleteOfflineCancel, "Hủy") \
    X(deleteOfflineConfirm, "Xóa") \
    X(downloadFailedPrefix, "Tải thất bại: ")

namespace FixedTexts {

// The text is dropped here and only the name is used: X(brandName, "Ciravo") becomes QString
// brandName();. The semicolon belongs to this macro because the list puts no separator between its
// entries.
#define CIRAVO_FIXED_TEXT_DECLARE(name, text) QString name();
// The expansion has to stay inside the namespace, as the one in FixedTexts.cpp does, or
// declarations and definitions would name different functions.
CIRAVO_FIXED_TEXTS(CIRAVO_FIXED_TEXT_DECLARE)
#undef CIRAVO_FIXED_TEXT_DECLARE

// Texts with a value in them.
QString trackFallback(const QString &id);             // "Track 3"
// The status is written as a plain decimal number and is not checked for being an error code, so 0
// would show as "(0)".
QString systemError(int status);                      // "Lỗi hệ thống (500)"
// The reason is put in unchanged by a single replacement, so a "%1" inside the reason itself stays
// as it is.
QString loginCodeFailed(const QString &reason);       // "Không thể tạo login code: 403"
// Unlike systemError(), this text ends with a full stop, so a caller that joins it to more text
// needs no punctuation of its own.
QString nasAnsweredWithError(int status);             // "NAS trả về lỗi (500)."
// The reason is appended at the end, so an empty one leaves the text ending in a colon and a
// space.
QString playUrlFailed(const QString &reason);         // "Không lấy được URL phát: ..."
// Why the library is not replaced by the cloud copy after a failed push.
QString cloudCopyOlderThanLibrary(const QString &pushError);
// The count is shown whatever it is: 0 gives "(0)", with no separate wording for an empty result.
QString chooseMatchingFilm(int count);                // "Chọn phim phù hợp (3)"
// The title goes between the quotation marks as given; quotation marks inside it are not escaped.
QString deleteOfflineQuestion(const QString &title);  // "Xóa bản tải về của "Tập 1"?"
// Built like playUrlFailed(): the reason closes the sentence, and no full stop is added after it.
QString downloadDirNotWritable(const QString &reason);
// The id is shown in quotation marks exactly as passed, so one that is too long to display has to
// be shortened before the call.
QString badDownloadFileId(const QString &shownId);

} // namespace FixedTexts
