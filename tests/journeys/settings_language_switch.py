"""Choosing Vietnamese on the language page changes the texts at once, without leaving the page;
English brings them back."""
import re

from journey import Journey, JourneyFailure, run
import account_steps as steps

EMAIL = "language@ciravo.test"
PASSWORD = "language-1"


def journey():
    with Journey() as j:
        j.admin("POST", "/__admin/identity-users", {"email": EMAIL, "password": PASSWORD})
        steps.open_sign_in_sheet(j)
        steps.sign_in_with_password(j, EMAIL, PASSWORD)
        j.press("Language", role="push button")
        j.wait_for(None, "Display language for the Ciravo interface.")
        j.press("Tiếng Việt")
        j.wait_for(None, "Ngôn ngữ hiển thị của giao diện Ciravo.")
        j.screenshot(j.shots_dir + "/language-vi.png")
        if j.exists(None, "Display language for the Ciravo interface."):
            raise JourneyFailure("the English lead text is still shown")
        j.key("Escape")  # back to the list, in Vietnamese
        j.wait_for("push button", "Hồ sơ")
        j.wait_for("push button", "Cài đặt khác")
        j.press("Ngôn ngữ", role="push button")
        j.press("English")
        j.wait_for(None, "Display language for the Ciravo interface.")


run(journey)
