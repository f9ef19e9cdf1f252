pragma Singleton
import QtQuick

// Texts that are not in the two string tables: they read the same whatever the interface language
// (mostly Vietnamese). Kept in one place so that screens hold no literal texts of their own.
QtObject {
    // Sign-in sheet, device-code page.
    readonly property string deviceCodeTitle: "Đăng nhập bằng code"
    readonly property string deviceCodeHowTo: "Mở Ciravo trên điện thoại → Tài khoản → Lấy code cho Windows/TV"
    readonly property string deviceCodeHint: "XXXX"
    readonly property string deviceCodeLogin: "Đăng nhập"
    readonly property string deviceCodeBack: "Quay lại"
    readonly property string deviceCodeInvalid: "Code không hợp lệ hoặc đã hết hạn. Vui lòng lấy code mới."
    readonly property string deviceCodeFailed: "Đã có lỗi xảy ra. Vui lòng thử lại."
    // Sign-in sheet, e-mail page.
    readonly property string emailHint: "Email"
    readonly property string signInWithPhoneCode: "Đăng nhập bằng code từ điện thoại"
    // Password fields.
    readonly property string showPassword: "Hiện mật khẩu"
    readonly property string hidePassword: "Ẩn mật khẩu"

    // Device code dialog.
    readonly property string needSignInForCode: "Cần đăng nhập để tạo code"
    readonly property string deviceCodeDialogTitle: "Đăng nhập Windows/TV"
    readonly property string deviceCodeDialogText: "Nhập code này trên Windows hoặc TV:"
    readonly property string deviceCodeUnavailable: "Không thể tạo code. Vui lòng thử lại."
    readonly property string deviceCodeExpiresIn: "Hết hạn sau "
    readonly property string deviceCodeNote: "Code chỉ dùng một lần, tự động làm mới khi hết hạn."
    readonly property string deviceCodeRefresh: "Làm mới"
    readonly property string deviceCodeClose: "Đóng"

    // Film-info screen.
    readonly property string filmNotFound: "Không tìm thấy thông tin"
    readonly property string fetchMetadataTip: "Tải thông tin & Poster"
    readonly property string metadataLookupFailed: "Không tìm được thông tin: "
    readonly property string episodesLoadFailed: "Không tải được danh sách"
    readonly property string footerRetry: "Thử lại"
    readonly property string footerLoadMore: "Tải thêm"
    readonly property string watchResume: "Xem tiếp"
    readonly property string watchStart: "Xem phim"
    readonly property string ratingPrefix: "★ "
    readonly property string factsSeparator: " · "
    // Metadata sheet.
    readonly property string metadataSearchLabel: "Nhập tên phim hoặc link TMDB"
    readonly property string metadataSearchButton: "Tìm"
    readonly property string bestMatch: "Kết quả tốt nhất"
    readonly property string sheetClose: "Đóng"
}
