// The Tests panel's worker: vorlan-test's WebAssembly module, away from the
// page, so that a long run never holds up typing. A message {id, files,
// only, bless} gets back {id, out, ms}: the module's answer and its time.
importScripts('../vorlan_tests_panel.js');

// The module's .wasm sits beside its loader, one folder up.
const ready = createTestsPanel({ locateFile: (name) => '../' + name });

onmessage = async (e) => {
  const { id, files, only, bless } = e.data;
  try {
    const m = await ready;
    m.testsFiles = files;
    m.testsOnly = only;
    m.testsOut = null;
    const start = performance.now();
    m._tests_run(bless ? 1 : 0);
    postMessage({ id, out: m.testsOut, ms: performance.now() - start });
  } catch (error) {
    postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
