#include "features/host_accounts/HostAccountTexts.h"

using namespace Qt::StringLiterals;

const HostAccountTexts &HostAccountTexts::of(SourceHost host)
{
    static const HostAccountTexts fshare{
        .title = u"Tài khoản Fshare VIP"_s,
        .connected = u"Đã kết nối tài khoản Fshare VIP."_s,
        .noSuggestion = u"Chưa có tài khoản Fshare nào được đồng bộ từ Cloud. Vui lòng thêm tài khoản trên điện thoại hoặc máy tính trước."_s,
        .chooseSuggestion = u"Chọn tài khoản Fshare đã đồng bộ từ Cloud để kết nối."_s,
        .cardTitle = u"Tài khoản từ Cloud"_s,
        .removeLabel = u"Xoá tài khoản"_s,
        .promptTitle = u"Tài khoản Fshare"_s,
        .promptText = u"Bạn chưa nhập tài khoản Fshare. Vui lòng cập nhật tài khoản Fshare."_s,
    };
    static const HostAccountTexts pikpak{
        .title = u"Tài khoản PikPak VIP"_s,
        .connected = u"Đã kết nối tài khoản PikPak VIP."_s,
        .noSuggestion = u"Chưa có tài khoản PikPak nào được đồng bộ từ Cloud. Vui lòng thêm tài khoản trên điện thoại hoặc máy tính trước."_s,
        .chooseSuggestion = u"Chọn tài khoản PikPak đã đồng bộ từ Cloud để kết nối."_s,
        .cardTitle = u"Tài khoản từ Cloud"_s,
        .removeLabel = u"Xoá tài khoản"_s,
        .promptTitle = u"Tài khoản PikPak"_s,
        .promptText = u"Bạn chưa nhập tài khoản PikPak. Vui lòng cập nhật tài khoản PikPak."_s,
    };
    static const HostAccountTexts webdav{
        .title = u"Kết nối NAS (WebDAV)"_s,
        .connected = u"Đã kết nối NAS (WebDAV)."_s,
        .noSuggestion = u"Chưa có NAS nào được đồng bộ từ Cloud. Vui lòng thêm NAS trên điện thoại hoặc máy tính trước."_s,
        .chooseSuggestion = u"Chọn NAS đã đồng bộ từ Cloud để kết nối."_s,
        .cardTitle = u"NAS từ Cloud"_s,
        .removeLabel = u"Xoá NAS"_s,
        .promptTitle = {},
        .promptText = {},
    };
    switch (host) {
    case SourceHost::fshare:
        return fshare;
    case SourceHost::pikpak:
        return pikpak;
    default:
        return webdav;
    }
}

const QString &HostAccountTexts::promptClose()
{
    static const QString text = u"Đóng"_s;
    return text;
}

const QString &HostAccountTexts::promptUpdate()
{
    static const QString text = u"Cập nhật"_s;
    return text;
}
