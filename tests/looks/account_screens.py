"""Pictures of the account screens of the real program, for looking at them: the sign-in sheet's
pages (with their errors and the spinner), the device code dialog, every settings page and the host
account dialogs, in both themes and languages at 800 and 1920 wide. Run through scripts/account-screens.

Each pass is one theme, one language and one width; the pictures are named
<width>-<theme>-<language>-<scene>.png in the folder given as the first argument."""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "journeys"))

from journey import Journey  # noqa: E402
from webdav_server import WebDavServer  # noqa: E402
import account_steps as steps  # noqa: E402

OUT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "account-screens")
PASSES = [(800, "dark", "en"), (1920, "light", "vi"), (1920, "dark", "en"), (800, "light", "vi")]
if len(sys.argv) > 2:
    PASSES = [p for p in PASSES if f"{p[0]}-{p[1]}-{p[2]}" in sys.argv[2:]]
PHONE = ("phone@ciravo.test", "phone-pass-123")
DEMO = "demo@ciravo.test"
TEXTS = {
    "en": {"login": "Login", "continue": "Continue", "register": "Register new account", "back": "Back",
           "password": "Password", "settings": "Settings", "generate": "Generate code", "profile": "Profile",
           "storage": "Storage services", "history": "Login history", "downloads": "Downloads",
           "language": "Language", "other": "Other settings", "cancel": "Cancel", "signout": "Sign out",
           "otp": "Enter OTP", "enterPassword": "Enter password", "registerTitle": "Register",
           "passwordMin": "Password (minimum 6 characters)", "displayName": "Display name", "light": "Light theme"},
    "vi": {"login": "Đăng nhập", "continue": "Tiếp tục", "register": "Đăng ký tài khoản mới", "back": "Quay lại",
           "password": "Mật khẩu", "settings": "Cài đặt", "generate": "Tạo mã", "profile": "Hồ sơ",
           "storage": "Dịch vụ lưu trữ", "history": "Lịch sử đăng nhập", "downloads": "Files đã tải",
           "language": "Ngôn ngữ", "other": "Cài đặt khác", "cancel": "Huỷ", "signout": "Đăng xuất",
           "otp": "Nhập OTP", "enterPassword": "Nhập mật khẩu", "registerTitle": "Đăng ký tài khoản",
           "passwordMin": "Mật khẩu (tối thiểu 6 ký tự)", "displayName": "Tên hiển thị", "light": "Giao diện sáng"},
}


class Pass:
    def __init__(self, j, width, theme, language):
        self.j = j
        self.width = width
        self.height = 1000 if width >= 1920 else 640
        self.prefix = f"{width}-{theme}-{language}"
        self.t = TEXTS[language]
        self.theme = theme

    def start(self, app):
        wid = app._window_id()
        subprocess.run(["xdotool", "windowsize", wid, str(self.width), str(self.height)], check=True)
        time.sleep(0.5)
        if self.theme == "light":
            app.press(self.t["light"], role="push button")
        time.sleep(0.3)

    def shot(self, app, scene, settle=0.6):
        time.sleep(settle)  # transitions end
        os.makedirs(OUT, exist_ok=True)
        path = os.path.join(OUT, f"{self.prefix}-{scene}.png")
        subprocess.run(["import", "-window", self.j.app._window_id(), path], check=True, capture_output=True)
        print(path)


def seed_language(app, language):
    app.quit()
    path = os.path.join(app.profile_dir, "preferences.json")
    preferences = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            preferences = json.load(f)
    preferences["appLocale"] = language
    with open(path, "w", encoding="utf-8") as f:
        json.dump(preferences, f)
    app.start()


def sheet_pages(p, j):
    t = p.t
    home_login = re.compile(r"^(Login|Đăng nhập)$")
    j.press(home_login, role="push button")
    j.wait_for(None, steps.DEVICE_CODE_TITLE)
    p.shot(j, "sheet-device-code")
    j.type_into("XXXX", "ab1")
    p.shot(j, "sheet-device-code-three")
    j.type_into("XXXX", "ZZZZ")
    j.key("Return")
    j.wait_for(None, "Code không hợp lệ hoặc đã hết hạn. Vui lòng lấy code mới.")
    p.shot(j, "sheet-device-code-error")

    j.press("Quay lại", role="push button")
    j.wait_for(None, t["login"])
    p.shot(j, "sheet-email")
    j.type_into("Email", "not-an-address")
    j.press(t["continue"], role="push button")
    time.sleep(1)
    p.shot(j, "sheet-email-error")

    # The spinner while the back end thinks.
    fault = j.add_fault({"path": "/backend/auth/check-email", "delayMs": 4000, "times": 1})
    j.type_into("Email", "otp@ciravo.test")
    j.press(t["continue"], role="push button")
    p.shot(j, "sheet-email-loading", settle=1.0)
    j.wait_for(None, t["otp"], timeout=30)
    p.shot(j, "sheet-otp")
    code = j.last_otp("otp@ciravo.test")
    wrong = "999999" if code != "999999" else "999998"
    j.type_into(re.compile(rf"^{t['otp']} 1$"), wrong)
    time.sleep(1.5)
    p.shot(j, "sheet-otp-error")
    j.press(t["back"], role="push button")

    j.wait_for(None, t["login"])
    j.type_into("Email", PHONE[0])
    j.press(t["continue"], role="push button")
    j.wait_for(None, t["enterPassword"])
    p.shot(j, "sheet-password")
    j.type_into(re.compile(rf"^{t['password']}$"), "wrong-password")
    j.press(steps.last_named(j, "push button", t["login"]))
    time.sleep(1.5)
    p.shot(j, "sheet-password-error")
    j.press(t["back"], role="push button")

    j.wait_for(None, t["login"])
    j.press(t["register"], role="push button")
    j.wait_for(None, t["registerTitle"])
    j.type_into(t["displayName"], "Bartholomew Alexander Montgomery-Fitzgerald the Third of Westmoreland")  # typed keys carry no diacritics here
    j.type_into(t["passwordMin"], "123")
    j.press(steps.last_named(j, "push button", re.compile(r"^(Register|Đăng ký tài khoản)$")))
    time.sleep(1.5)
    p.shot(j, "sheet-register-error")
    j.key("Escape")
    time.sleep(0.8)


def settings_pages(p, j):
    t = p.t
    j.press(re.compile(r"^(Login|Đăng nhập)$"), role="push button")
    j.wait_for(None, steps.DEVICE_CODE_TITLE)
    j.press("Quay lại", role="push button")
    j.type_into("Email", DEMO)
    j.press(t["continue"], role="push button")
    j.wait_for(None, t["otp"])
    j.type_into(re.compile(rf"^{t['otp']} 1$"), j.last_otp(DEMO))
    j.wait_gone(None, t["otp"])
    j.wait_for("push button", t["profile"])
    p.shot(j, "settings-list")
    for key in ["profile", "storage", "history", "downloads", "language", "other"]:
        j.press(t[key], role="push button")
        time.sleep(1.5)
        p.shot(j, "settings-" + key)
        j.key("Escape")
        j.wait_for("push button", t["profile"])

    # The device code dialog, loading and shown.
    j.press(t["profile"], role="push button")
    j.add_fault({"path": "/firestore/v1/projects/ciravo-app/databases/(default)/documents/loginCodes", "delayMs": 3000, "times": 1})
    j.press(t["generate"], role="push button")
    p.shot(j, "device-code-loading", settle=0.8)
    j.wait_for(None, re.compile(r"^Hết hạn sau"), timeout=30)
    p.shot(j, "device-code")
    j.press("Đóng", role="push button")
    j.wait_gone(None, "Đăng nhập Windows/TV")

    # The sign-out question.
    j.press(steps.last_named(j, "push button", t["signout"]))
    time.sleep(1)
    p.shot(j, "sign-out-confirm")
    j.press(t["cancel"], role="push button")
    j.wait_gone("push button", t["cancel"])
    j.press(t["back"], role="push button")  # from the section's page to the list
    j.wait_for("push button", t["storage"])


def account_dialogs(p, j, nas):
    t = p.t
    j.press(t["storage"], role="push button")
    j.press("Fshare VIP", role="push button")
    j.wait_for("push button", "Tài khoản từ Cloud: vip@ciravo.test")
    p.shot(j, "fshare-suggestion")
    j.add_fault({"path": "/fshare-api/api/user/login", "delayMs": 3000, "times": 1})
    j.press("Tài khoản từ Cloud: vip@ciravo.test", role="push button")
    p.shot(j, "fshare-connecting", settle=0.8)
    j.wait_gone(None, "Tài khoản Fshare VIP", timeout=30)
    j.press("Fshare VIP", role="push button")
    j.wait_for(None, "Đã kết nối tài khoản Fshare VIP.")
    p.shot(j, "fshare-connected")
    j.press("Xoá tài khoản", role="push button")
    j.wait_gone(None, "Tài khoản Fshare VIP")

    j.press("PikPak VIP", role="push button")
    j.wait_for("push button", "Tài khoản từ Cloud: pikpak@ciravo.test")
    j.add_fault({"path": "/pikpak-user/v1/auth/signin", "status": 400,
                 "body": {"error": "invalid_account_or_password", "error_description": "wrong"}, "times": 1})
    j.press("Tài khoản từ Cloud: pikpak@ciravo.test", role="push button")
    time.sleep(2)
    p.shot(j, "pikpak-error")
    j.press(t["cancel"], role="push button")

    j.press("NAS (WebDAV)", role="push button")
    j.wait_for("push button", "NAS từ Cloud: " + nas.url)
    p.shot(j, "webdav-suggestion")
    j.press("NAS từ Cloud: " + nas.url, role="push button")
    j.wait_gone(None, "Kết nối NAS (WebDAV)")
    time.sleep(0.5)
    p.shot(j, "storage-connected")


def main():
    media = os.environ["CIRAVO_TEST_MEDIA"]
    for width, theme, language in PASSES:
        with WebDavServer(os.path.join(media, "index", "hn1"), "demo", "demo-webdav-123") as nas, \
                Journey(devserver_args=["--webdav-url", nas.url]) as j:
            seed_language(j.app, language)
            p = Pass(j, width, theme, language)
            p.start(j.app)
            sheet_pages(p, j)
            settings_pages(p, j)
            account_dialogs(p, j, nas)


main()
