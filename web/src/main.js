// The page's entry, the one module index.html loads: the page (page.js)
// and its views are put together and started here, in this order.
import * as vorlan from './page.js';
import * as library from './library.js';
import { TEST_BUILD } from './build.js';

async function main() {
  vorlan.open();
  library.wire();
  // The studio: the Map view.
  await import('../studio/studio.js');
  await vorlan.openScreen();
  if (TEST_BUILD) (await import('./test_hook.js')).install(vorlan.page);
  await vorlan.play();
}

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch(() => {});
main().catch((e) => vorlan.showMessage('The page could not start: ' + e.message));
