"""The case runner: the options every file of cases takes, the site and the
fixtures served, and each case in a fresh browser, one engine after the
other. Prints a line a case, then "N passed, N failed"."""

import argparse
import os
import shutil
import tempfile
import time
import traceback

from .drivers import Chromium, Firefox, Site
from .page import Page
from .worlds import CASTLE, fixtures, starter_world_of_terminal

ENGINES = {"chromium": Chromium, "firefox": Firefox}


def run_case(browser, site, ctx, case):
    """One case in a browser with nothing kept; True when it passed."""
    started = time.monotonic()
    try:
        browser.fresh()
        page = Page(site, browser)
        case(page, ctx)
        errors = [e for e in browser.errors() if not any(a in e for a in page.allowed_errors)]
        assert errors == [], "the browser's log has errors: %s" % errors
        print("ok    %-9s %-45s %5.1f s" % (browser.name, case.__name__,
                                            time.monotonic() - started), flush=True)
        return True
    except Exception:
        print("FAIL  %s %s\n%s" % (browser.name, case.__name__, traceback.format_exc()),
              flush=True)
        return False


def run_cases(engine, served, downloads, ctx, cases):
    browser = ENGINES[engine](downloads)
    site = None
    passed = failed = 0
    try:
        for case in cases:
            # One server (one origin) for the cases, so that what one case
            # keeps would be the next one's to see but for the fresh browser;
            # a new one after a case stopped it (the site offline).
            if site is None or not site.running:
                site = Site(served)
            if run_case(browser, site, ctx, case):
                passed += 1
            else:
                failed += 1
    finally:
        browser.quit()
        if site is not None:
            site.stop()
    return passed, failed


def serve_folder(work, site):
    """A copy of the site with the fixtures beside it."""
    served = os.path.join(work, "site")
    shutil.copytree(site, served)
    # A page of the site's origin to reach its storage from; it names an
    # icon, as the site's pages do, so that the browser asks for none. The
    # server has no favicon.ico of its own: a page that names no icon shows
    # as a failed request (test_no_request_fails_on_any_page).
    with open(os.path.join(served, "blank.html"), "w") as f:
        f.write('<!doctype html>\n<title>blank</title>\n<link rel="icon" href="data:,">\n')
    web = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shutil.copy(os.path.join(web, "node_modules/axe-core/axe.min.js"), served)
    assert not os.path.exists(os.path.join(served, "favicon.ico")), "the site has a favicon.ico"
    for name, data in fixtures().items():
        with open(os.path.join(served, name), "wb") as f:
            f.write(data)
    return served


def fixture_folders(work):
    """The castle as a folder, and a folder over 64 MiB."""
    folder = os.path.join(work, "castle")
    os.mkdir(folder)
    for name, data in CASTLE.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    # 71 files of 1 MiB (sparse, so that they cost no disk): over 64 MiB.
    big = os.path.join(work, "big")
    os.mkdir(big)
    with open(os.path.join(big, "Vorlan.cfg"), "wb") as f:
        f.write(CASTLE["Vorlan.cfg"])
    for i in range(71):
        with open(os.path.join(big, "room%02d" % i), "wb") as f:
            f.truncate(1 << 20)
    return folder, big


def main(cases, engines="chromium,firefox"):
    """Runs the cases (those -k names) in each engine --browsers names; the
    exit status."""
    ap = argparse.ArgumentParser()
    ap.add_argument("site", help="a site built with build.sh --test")
    ap.add_argument("--player-site", help="the site players get, for its sizes")
    ap.add_argument("--vorlan", help="the terminal program, to compare starter worlds and play exports")
    ap.add_argument("--screenshot", help="where to save a screenshot of the page")
    ap.add_argument("--phone-screenshot", help="where to save one at phone size")
    ap.add_argument("--browsers", default=engines)
    ap.add_argument("-k", help="only the cases whose names hold this")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="vorlan-web-test-")
    try:
        served = serve_folder(work, args.site)
        folder, big = fixture_folders(work)
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        ctx = {
            "site_dir": args.player_site or args.site,
            "fixture": lambda name: os.path.join(served, name),
            "castle_folder": folder,
            "big_folder": big,
            "vorlan": args.vorlan,
            "terminal_starter": starter_world_of_terminal(args.vorlan),
            "screenshot": args.screenshot,
            "phone_shot": args.phone_screenshot,
        }
        if ctx["terminal_starter"] is None:
            print("note: no terminal program given; the starter world is not compared with its")
        chosen = [c for c in cases if not args.k or args.k in c.__name__]
        passed = failed = 0
        for engine in args.browsers.split(","):
            p, f = run_cases(engine, served, downloads, ctx, chosen)
            passed += p
            failed += f
        print("%d passed, %d failed" % (passed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
