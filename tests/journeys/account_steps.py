"""Steps the account journeys share: reaching the sign-in sheet and the settings screen from the
home screen, and signing in or out through them."""
import re
import time

from journey import JourneyFailure

DEVICE_CODE_TITLE = "Đăng nhập bằng code"


def open_settings(app):
    """From the home screen: the settings screen when signed in, else the sign-in sheet."""
    app.press(re.compile(r"^(Settings|Cài đặt|Login|Đăng nhập)$"), role="push button")


def open_sign_in_sheet(app):
    open_settings(app)
    app.wait_for(None, DEVICE_CODE_TITLE)


def last_named(app, role, name):
    """The last showing node of that role and name: a dialog's button above the page's namesake.
    A node that holds a namesake is passed over for it: under Qt 6.4 a settings row shows as a push
    button (whatever role it asks for) named like the button inside it, and pressing the row does
    nothing."""
    deadline = time.monotonic() + 20
    while True:
        nodes = app.find_all(role, name)
        inner = [n for n in nodes if not _holds_namesake(n, role, name)]
        if inner:
            return inner[-1]
        if time.monotonic() > deadline:
            app.wait_for(role, name, timeout=0.1)
            return app.find_all(role, name)[-1]
        time.sleep(0.1)


def press_until_shown(app, press, role, name):
    """press() once more when nothing came of it, as a person presses again: under load, a press
    through the accessibility interface on a page that has only just been laid out is now and then
    lost (Qt 6.4 with the software renderer)."""
    press()
    node = app.find(role, name, timeout=4)
    if node is None:
        press()
        node = app.wait_for(role, name)
    return node


def _holds_namesake(node, role, name):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None and child.getRoleName() == role and child.name == name:
            return True
    return False


def to_email_page(app):
    app.press("Quay lại", role="push button")
    app.wait_for(None, re.compile(r"^(Login|Đăng nhập)$"))


def sign_in_with_password(app, email, password):
    """From the sheet's device-code page to a signed-in settings screen."""
    to_email_page(app)
    app.type_into("Email", email)
    app.press(re.compile(r"^(Continue|Tiếp tục)$"), role="push button")
    app.wait_for(None, re.compile(r"^(Enter password|Nhập mật khẩu)$"))
    field = app.type_into(re.compile(r"^(Password|Mật khẩu)$"), password)
    expect_hidden(field, password)
    app.press(last_named(app, "push button", re.compile(r"^(Login|Đăng nhập)$")))  # the sheet's, not the home screen's
    app.wait_gone(None, re.compile(r"^(Enter password|Nhập mật khẩu)$"))


def expect_hidden(field, password):
    """A screen reader reads a hidden password field as the screen shows it: one bullet a character."""
    t = field.queryText()
    read = t.getText(0, t.characterCount)
    if field.getRoleName() != "password text" or len(read) != len(password) or len(set(read)) != 1 \
            or read == password or any(c.isalnum() for c in read):
        raise JourneyFailure(f"the password field ({field.getRoleName()}) reads {read!r}")


def sign_in_with_one_time_code(j, email):
    """From the sheet's device-code page to a signed-in settings screen, for an account the back end
    knows (it mails a code instead of asking for the password)."""
    to_email_page(j)
    j.type_into("Email", email)
    j.press(re.compile(r"^(Continue|Tiếp tục)$"), role="push button")
    j.wait_for(None, re.compile(r"^(Enter OTP|Nhập OTP)$"))
    j.type_into(re.compile(r"^(Enter OTP|Nhập OTP) 1$"), j.last_otp(email))  # the sixth digit submits
    j.wait_gone(None, re.compile(r"^(Enter OTP|Nhập OTP)$"))


def open_profile(app):
    app.press(re.compile(r"^(Profile|Hồ sơ)$"), role="push button")


def expect_signed_out_profile(app):
    app.wait_for("push button", re.compile(r"^(Log in|Đăng nhập)$"))
    if app.exists(None, re.compile(r"^(LOGIN EMAIL|EMAIL ĐĂNG NHẬP)$")):
        raise JourneyFailure("the profile still shows an account after signing out")
