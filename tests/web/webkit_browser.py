#!/usr/bin/python3
"""The smallest WebKitGTK browser WebKitWebDriver can drive, for the browser tests.

usage: webkit_browser.py [--profile DIR] [--start-script FILE]

WebKitWebDriver starts it (with WEBKIT_INSPECTOR_SERVER set) and drives it as it drives any
WebKitGTK browser. Unlike Debian's MiniBrowser, which keeps nothing once it runs for a driver, it
keeps a real profile in DIR when given (IndexedDB, localStorage, the service worker and its cache),
so that a test can close it or kill it and start it again on the same profile. Without --profile
its storage lives only as long as the process. Each window is one web view, with no toolbar: the
window's size is the page's viewport. FILE, when given, runs in every page before the page's own
scripts.
"""
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def main():
    args = sys.argv[1:]
    def option(name):
        return args[args.index(name) + 1] if name in args else None

    profile = option("--profile")
    start_script = option("--start-script")
    if profile:
        manager = WebKit2.WebsiteDataManager(base_data_directory=profile + "/data",
                                             base_cache_directory=profile + "/cache")
    else:
        manager = WebKit2.WebsiteDataManager.new_ephemeral()
    context = WebKit2.WebContext(website_data_manager=manager)
    context.set_automation_allowed(True)
    settings = WebKit2.Settings(enable_webgl=True, enable_developer_extras=True,
                                javascript_can_open_windows_automatically=True,
                                media_playback_requires_user_gesture=True,
                                enable_fullscreen=True)
    scripts = WebKit2.UserContentManager()
    if start_script:
        with open(start_script, encoding="utf-8") as f:
            scripts.add_script(WebKit2.UserScript(
                f.read(), WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))
    windows = []

    def show(view):
        window = Gtk.Window()
        window.set_default_size(1024, 768)
        window.add(view)
        windows.append(window)
        view.connect("close", lambda v: window.destroy())
        view.connect("create", lambda v, action: new_view(related=v))
        window.connect("destroy", lambda w: windows.remove(w))
        window.show_all()
        return view

    def new_view(related=None):
        if related is not None:
            view = WebKit2.WebView(related_view=related, settings=settings,
                                   user_content_manager=scripts)
        else:
            view = WebKit2.WebView(web_context=context, settings=settings,
                                   user_content_manager=scripts, is_controlled_by_automation=True)
        return show(view)

    def started(_context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name("casefile-webkit-browser")
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(),
                         WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect("create-web-view", lambda s: new_view())

    context.connect("automation-started", started)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
