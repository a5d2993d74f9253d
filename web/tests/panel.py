"""The Tests panel seen from the page: opening it, a run's verdicts, the
world's files read and written through the page's own API."""

DINING_WALK = """# North to the dining room and out again.
> N
@DiningRm
A Chandelier lamp hangs
> TAKE
TAKE WHAT ?:
> key
You can't take that.
>
> Q
=0
"""


def tests_panel(p):
    """Opens the Tests view and waits for its first run."""
    p.js("document.querySelector('nav [data-view=\"tests\"]').click()")
    p.until("the Tests panel's first run",
            lambda: p.js("return !!window.vorlanTests && vorlanTests.ready && vorlanTests.runs > 0"))


def tests_run(p, click):
    """Clicks a control of the panel once the runs asked before are over;
    the verdicts it lists when the runs that follow are over too."""
    idle = lambda: p.js("return vorlanTests.pending === 0")
    p.until("the panel's runs to end", idle)
    shown = p.js("return vorlanTests.shown")
    p.js(click)
    try:
        p.until("the verdicts", lambda: p.js("return vorlanTests.shown") > shown and
                p.js("return vorlanTests.pending === 0"))
    except AssertionError:
        raise AssertionError("no verdicts: %r, %r" % (p.js("return vorlanTests.error"), p.js(
            "return document.getElementById('tests').textContent")))
    return p.js("return vorlanTests.last")


def world_files(p):
    return p.b.js_async("""
        const done = arguments[0];
        import('./src/page.js').then((m) => m.world.files()).then((files) =>
          done(files.map(([k, v]) => [k, Array.from(v)])));""")


def write_file(p, key, data):
    assert p.b.js_async("""
        const [key, bytes, done] = arguments;
        import('./src/page.js').then((m) => m.world.write(key, Uint8Array.from(bytes))).then(done);
        """, key, list(data)) == 0
