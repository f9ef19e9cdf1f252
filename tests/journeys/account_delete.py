"""Deleting the account from the profile page: asked first, then signed out; the account no longer
signs in."""
import re

from journey import Journey, JourneyFailure, run
import account_steps as steps

EMAIL = "leaving@ciravo.test"
PASSWORD = "leaving-1"


def journey():
    with Journey() as j:
        j.admin("POST", "/__admin/identity-users", {"email": EMAIL, "password": PASSWORD})
        steps.open_sign_in_sheet(j)
        steps.sign_in_with_password(j, EMAIL, PASSWORD)
        steps.open_profile(j)
        j.wait_for(None, EMAIL)
        j.press(steps.last_named(j, "push button", "Delete account"))
        j.wait_for(None, re.compile(r"^Are you sure you want to delete your account"))
        j.screenshot(j.shots_dir + "/delete-confirm.png")
        j.press(steps.last_named(j, "push button", "Delete account"))
        j.wait_for(None, "Signed out")
        steps.expect_signed_out_profile(j)

        j.press("Log in", role="push button")
        j.wait_for(None, steps.DEVICE_CODE_TITLE)
        steps.to_email_page(j)
        j.type_into("Email", EMAIL)
        j.press("Continue", role="push button")
        j.wait_for(None, "Enter password")
        j.type_into("Password", PASSWORD)
        j.press(steps.last_named(j, "push button", "Login"))  # the sheet's
        j.wait_for(None, re.compile(r"^(Incorrect password or unregistered account|Account does not exist)$"))


run(journey)
