// The page's entry, the one module index.html loads: the page's parts
// (page.js, its views) are put together and started here. Every view is
// added before the page's load event, as a first click expects.
import * as vorlan from './page.js';
import * as library from './library.js';
import { TEST_BUILD } from './build.js';
// The studio (the Map view), an addon over the page's API.
import { activate as activateStudio } from '../studio/studio.js';
// The Tests view, which adds itself when imported; it records a run when
// asked to, from the page's first read on.
import { recordIfAsked } from '../tests_panel/tests_panel.js';

async function main() {
  vorlan.open();
  activateStudio(vorlan);
  recordIfAsked();
  library.wire();
  await vorlan.openScreen();
  if (TEST_BUILD) (await import('./test_hook.js')).install(vorlan.page);
  await vorlan.play();
}

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch(() => {});
main().catch((e) => vorlan.showMessage('The page could not start: ' + e.message));
