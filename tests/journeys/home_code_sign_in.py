"""A signed-out user pastes a catalogue code: the sign-in sheet comes first, then the files of the
post are offered in the file selection sheet, and the chosen ones become a series in the library."""
import re
import subprocess
import time

from journey import Journey, JourneyFailure, run

FIELD = "Paste link media stream"


def type_text(j, name, text):
    """Types into a text field as a person does: focus it, select what it holds, type over it."""
    field = None
    for _ in range(200):
        fields = j.find_all("text", name) + j.find_all("password text", name)
        if fields:
            field = fields[0]
            break
        time.sleep(0.1)
    if field is None:
        j.wait_for("text", name)
    j.press(field)
    j.key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def sign_in(j, email):
    """From the sheet's device-code page, with the e-mail and the one-time code sent to it."""
    j.wait_for(None, "Đăng nhập bằng code", timeout=30)
    j.press("Quay lại", role="push button")
    j.wait_for(None, re.compile(r"^(Login|Đăng nhập)$"))
    j.type_into("Email", email, role="text")  # waits until the field holds it: Continue follows it
    j.press(re.compile(r"^(Continue|Tiếp tục)$"), role="push button")
    j.wait_for("text", re.compile(r"^(Enter OTP|Nhập mã OTP) 1$"), timeout=30)
    code = j.last_otp(email)
    type_text(j, re.compile(r"^(Enter OTP|Nhập mã OTP) 1$"), code)


def journey():
    with Journey() as j:
        j.wait_for("text", FIELD, timeout=30)
        type_text(j, FIELD, "QH2024")
        j.press("Send", role="push button")
        sign_in(j, "demo@ciravo.test")

        j.wait_for(None, "Select files to add", timeout=30)
        j.wait_for(None, re.compile(r"The\.Quiet\.Harbor\.S01E01"))
        j.screenshot(j.shots_dir + "/code-sheet.png")
        add = j.wait_for("push button", re.compile(r"^Add \d+ items$"))
        j.press(add)
        j.wait_for("push button", "The Quiet Harbor", timeout=30)
        if j.exists("text", FIELD):
            raise JourneyFailure("the input bar is still shown to a signed-in user")
        if not j.requests("/backend/meta/QH2024"):
            raise JourneyFailure("the code never reached the back end")


if __name__ == "__main__":
    run(journey)
