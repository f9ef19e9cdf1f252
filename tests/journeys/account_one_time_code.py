"""A user of a back-end account signs in with the one-time code mailed to the address: a wrong
code is refused and kept, the right one signs in."""
import re

from journey import Journey, JourneyFailure, run
import account_steps as steps

EMAIL = "otp-user@ciravo.test"


def journey():
    with Journey() as j:
        j.admin("POST", "/__admin/backend-accounts", {"email": EMAIL})
        steps.open_sign_in_sheet(j)
        steps.to_email_page(j)
        j.type_into("Email", EMAIL)
        j.press("Continue", role="push button")
        j.wait_for(None, "Enter the OTP code sent to your email")
        right = j.last_otp(EMAIL)
        wrong = "999999" if right != "999999" else "999998"
        j.type_into("Enter OTP 1", wrong)  # a paste into the first box fills all six and submits
        j.wait_for(None, "Invalid OTP code")
        j.screenshot(j.shots_dir + "/sheet-otp-error.png")
        # The digits stay as typed: clear them from the last box backwards, then type the right code.
        j.type_into("Enter OTP 6", "")
        j.key(*["BackSpace"] * 10)
        j.type_into("Enter OTP 1", right)
        j.wait_gone(None, "Enter the OTP code sent to your email")

        steps.open_profile(j)
        j.wait_for(None, "LOGIN EMAIL")
        verified = [r for r in j.requests("/backend/auth/verify-otp")]
        if len(verified) != 2:
            raise JourneyFailure(f"{len(verified)} code checks went out, expected 2")


run(journey)
