"""What a device already holds before a journey starts the program on it: host accounts kept in its
secure store (the journey's private Secret Service) and its preferences file. Used from a Journey's
`prepare` hook, before the program first starts on the profile:

    def accounts(app):
        device_state.keep_pikpak_account(app, "pikpak@ciravo.test", "pikpak-pass-123")
        device_state.keep_webdav_account(app, nas.url, "demo", "nas-pass")

    with Journey(prepare=accounts) as j:
        ...

The entries are written the way the program writes them: one secret per key under the program's
secure-store service for that data folder, and the host's keychain flag in the preferences, which
tells the program to read the account from the secure store.
"""
import hashlib
import json
import os
import subprocess


def secure_store_service(app):
    """The service name the program files its secrets under for a data folder other than the
    standard one: "Ciravo-" and the first 12 hex digits of the SHA-1 of the folder's absolute path."""
    folder = os.path.abspath(app.profile_dir)
    return "Ciravo-" + hashlib.sha1(folder.encode()).hexdigest()[:12]


def keep_secret(app, key, value):
    """One secure-store entry, as the program's keychain library writes a text value."""
    service = secure_store_service(app)
    subprocess.run(["secret-tool", "store", "--label", f"{service}/{key}", "user", key, "server", service,
                    "type", "plaintext"], input=value.encode(), check=True)


def update_preferences(app, values):
    """Merges values into the profile's preferences file (created owner-only when missing)."""
    path = os.path.join(app.profile_dir, "preferences.json")
    preferences = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            preferences = json.load(f)
    preferences.update(values)
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump(preferences, f)


def keep_pikpak_account(app, email, password):
    keep_secret(app, "pikpak_vip_email", email)
    keep_secret(app, "pikpak_vip_password", password)
    update_preferences(app, {"pikpak_keychain_ok": True})


def keep_webdav_account(app, server_url, username, password):
    keep_secret(app, "webdav_server_url", server_url)
    keep_secret(app, "webdav_username", username)
    keep_secret(app, "webdav_password", password)
    update_preferences(app, {"webdav_keychain_ok": True})
