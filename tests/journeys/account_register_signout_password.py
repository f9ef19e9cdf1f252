"""A new user registers in the sign-in sheet, finds the account on the profile page, signs out
(the library and VIP accounts of this device go, the page offers the sign-in again) and signs in
again with the password."""
import re

from journey import Journey, JourneyFailure, run
import account_steps as steps

EMAIL = "new-user@ciravo.test"
PASSWORD = "secret-pass-1"


def journey():
    with Journey() as j:
        steps.open_sign_in_sheet(j)
        j.screenshot(j.shots_dir + "/sheet-device-code.png")
        steps.to_email_page(j)
        j.press("Register new account", role="push button")
        j.wait_for(None, "Register")
        j.type_into("Display name", "Lan Anh")
        j.type_into("Email", EMAIL)
        j.type_into("Password (minimum 6 characters)", "short")
        j.press("Register", role="push button")
        j.wait_for(None, "Password must be 6 characters or more")
        j.type_into("Password (minimum 6 characters)", PASSWORD)
        j.screenshot(j.shots_dir + "/sheet-register.png")
        j.press("Register", role="push button")

        # Signed in: the home screen goes on to the settings screen.
        steps.open_profile(j)
        j.wait_for(None, EMAIL)
        j.wait_for(None, "Lan Anh")
        j.screenshot(j.shots_dir + "/profile.png")

        j.press(steps.last_named(j, "push button", "Sign out"))  # the row's button
        j.wait_for(None, re.compile(r"^Are you sure you want to sign out"))
        j.press(steps.last_named(j, "push button", "Sign out"))  # the dialog's answer
        j.wait_for(None, "Signed out")
        steps.expect_signed_out_profile(j)

        j.press("Log in", role="push button")
        j.wait_for(None, steps.DEVICE_CODE_TITLE)
        to_password = steps.sign_in_with_password
        to_password(j, EMAIL, PASSWORD)
        j.wait_for(None, EMAIL)
        if not j.exists(None, "LOGIN EMAIL"):
            raise JourneyFailure("the profile does not show the account after signing in again")


run(journey)
