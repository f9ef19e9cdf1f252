"""A signed-in device shows a login code (profile, "Generate code"); a second device signs in by
typing it on the sheet's first page and finds the same account."""
import re

from journey import Journey, JourneyFailure, run
import account_steps as steps

EMAIL = "two-devices@ciravo.test"
PASSWORD = "two-devices-1"
CODE = re.compile(r"^[A-HJ-NP-Z2-9]{4}$")


def journey():
    with Journey() as j:
        j.admin("POST", "/__admin/identity-users", {"email": EMAIL, "password": PASSWORD})
        steps.open_sign_in_sheet(j)
        steps.sign_in_with_password(j, EMAIL, PASSWORD)
        steps.open_profile(j)
        j.press("Generate code", role="push button")
        j.wait_for(None, "Đăng nhập Windows/TV")
        code_node = j.find(None, CODE)
        code = j.text_of(code_node)
        j.wait_for(None, re.compile(r"^Hết hạn sau 0[45]:[0-5][0-9]$"))
        j.screenshot(j.shots_dir + "/device-code-dialog.png")

        tv = j.open_app("b")
        steps.open_sign_in_sheet(tv)
        tv.type_into("XXXX", code.lower())
        tv.press("Đăng nhập", role="push button")
        tv.wait_gone(None, steps.DEVICE_CODE_TITLE)
        steps.open_profile(tv)
        tv.wait_for(None, "LOGIN EMAIL")

        # The code is used up: the first device closes its dialog.
        j.press("Đóng", role="push button")
        j.wait_gone(None, "Đăng nhập Windows/TV")


run(journey)
