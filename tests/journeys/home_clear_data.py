"""A user clears the library of this device: two addresses added from the input bar, then signed in
(the library stays), the other-settings page's "Clear Data" asks for the maker's web domain before
its "Delete" can be pressed, and after it the home screen shows the empty library, also after a
restart."""
import re
import time

from journey import Journey, JourneyFailure, run
import account_steps as steps

FIELD = "Paste link media stream"
EMAIL = "demo@ciravo.test"
CONFIRM_TEXT = "All library and watch history will be deleted from this device."


def add_address(j, address, report):
    j.type_into(FIELD, address, role="text")
    j.press("Send", role="push button")
    j.wait_for("label", report)


def press_delete_in_vain(j, when):
    j.press(steps.last_named(j, "push button", "Delete"))
    time.sleep(0.5)  # time for the dialog to close, were the press taken
    if not j.exists(None, CONFIRM_TEXT) or j.exists(None, "Cache cleared"):
        raise JourneyFailure(f"Delete cleared the data {when}")


def journey():
    with Journey() as j:
        j.wait_for("text", FIELD, timeout=30)
        add_address(j, "https://cdn.example.com/films/Movie.2020.mkv", "Added: Movie.2020.mkv")
        add_address(j, "https://cdn.example.com/tv/Show.S01E03.mp4", "Added: Show.S01E03.mp4")
        j.wait_for("push button", "Movie.2020")

        steps.open_sign_in_sheet(j)
        steps.sign_in_with_one_time_code(j, EMAIL)  # on the settings screen, signed in
        j.press("Back", role="push button")
        j.wait_for("push button", "Settings", timeout=30)
        j.wait_for("push button", "Movie.2020")  # the library stays through the sign-in
        j.wait_for("push button", "Show")

        j.press("Settings", role="push button")
        steps.press_until_shown(j, lambda: j.press(re.compile(r"^Other settings"), role="push button"),
                                "heading", "Other settings")
        steps.press_until_shown(j, lambda: j.press(steps.last_named(j, "push button", "Clear Data")),
                                None, CONFIRM_TEXT)
        # The user reads the domain to type from the instruction.
        instruction = j.wait_for(None, re.compile(r'^Enter ".+" to confirm:$'))
        domain = re.match(r'^Enter "(.+)" to confirm:$', instruction.name).group(1)
        # Delete does nothing until the domain is typed (Qt 6.4 tells screen readers no control is
        # disabled, so the journey presses it as a person would and sees the dialog stay).
        press_delete_in_vain(j, "with the field empty")
        j.type_into(domain, domain[:-1], role="text")
        press_delete_in_vain(j, "with part of the domain")
        j.type_into(domain, f"  {domain} ", role="text")  # surrounding spaces are allowed
        j.screenshot(j.shots_dir + "/clear-data-dialog.png")
        j.press(steps.last_named(j, "push button", "Delete"))
        j.wait_for(None, "Cache cleared")
        j.wait_gone(None, CONFIRM_TEXT)

        j.press("Back", role="push button")  # to the settings list
        j.wait_for("push button", re.compile(r"^Other settings"))
        j.press("Back", role="push button")  # home
        j.wait_for("label", "Nothing here yet", timeout=30)
        for name in ("Movie.2020", "Show"):
            if j.exists("push button", name):
                raise JourneyFailure(f"the tile {name} is still shown after clearing the data")

        j.restart()
        j.wait_for("push button", "Settings", timeout=30)  # still signed in
        j.wait_for("label", "Nothing here yet", timeout=30)
        if j.exists("push button", "Movie.2020"):
            raise JourneyFailure("the cleared library came back after a restart")


if __name__ == "__main__":
    run(journey)
