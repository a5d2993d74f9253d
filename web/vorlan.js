// The page around the program: the terminal, the queue of typed keys, the
// sound, the world kept in IndexedDB and the zip files a world comes and
// goes in. The program itself (vorlan_core.js and .wasm) reaches all of it
// through the host object below.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const publishedParam = params.get('world');
  const publishedUrl = publishedParam ? new URL(publishedParam, location.href).href : null;
  // Tests shorten the program's waits; 1 is the program's own timing.
  const waitScale = params.has('waitscale') ? Number(params.get('waitscale')) : 1;

  // What a world read from the user's computer or from the address may hold.
  const LIMITS = { zipBytes: 16 << 20, fileBytes: 1 << 20, worldBytes: 64 << 20, files: 5000 };
  const SETTINGS = 'VORLAN.CFG';

  // Code page 437 from 0x80 up; names are code page 437 bytes, as the
  // program writes them.
  const CP437_HIGH = Array.from(
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
      '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0');
  const CP437_BYTE = new Map(CP437_HIGH.map((ch, i) => [ch, 0x80 + i]));

  class WorldError extends Error {}

  // ---- names: a stored name is a string of one character per byte ----

  const bytesToKey = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join('');
  const keyToBytes = (key) => Uint8Array.from(key, (ch) => ch.charCodeAt(0));
  // A name in Unicode (a zip's UTF-8 name, a file of a folder) as code page
  // 437 bytes; a character without a form there becomes "?", as typed ones do.
  const unicodeToKey = (text) =>
    Array.from(text, (ch) => {
      const code = ch.codePointAt(0);
      if (code < 0x80) return ch;
      const b = CP437_BYTE.get(ch);
      return b === undefined ? '?' : String.fromCharCode(b);
    }).join('');
  const keyToUnicode = (key) =>
    Array.from(key, (ch) => {
      const code = ch.charCodeAt(0);
      return code < 0x80 ? ch : CP437_HIGH[code - 0x80];
    }).join('');
  const isSettings = (key) => key.replace(/ +$/, '').toUpperCase() === SETTINGS;
  const isPlainName = (key) => key !== '' && key !== '.' && key !== '..' && !/[/\0]/.test(key);

  // ---- IndexedDB: one database per world, one record per file ----

  const dbName = publishedUrl ? 'vorlan world ' + publishedUrl : 'vorlan';
  const STORE = 'files';

  function openDb(name) {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(name, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(STORE);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }

  function readAll(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readonly');
      const store = tx.objectStore(STORE);
      let keys, values;
      store.getAllKeys().onsuccess = (e) => (keys = e.target.result);
      store.getAll().onsuccess = (e) => (values = e.target.result);
      tx.oncomplete = () => resolve(keys.map((k, i) => [k, values[i]]));
      tx.onerror = () => reject(tx.error);
    });
  }

  // The whole world in one transaction: all of it or none.
  function replaceAll(db, files) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      store.clear();
      for (const [key, data] of files) store.put(data, key);
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error || new Error('the browser refused the write'));
    });
  }

  // 0 once committed, else the program's error code: 101 for a full store.
  function putFile(db, key, data) {
    return new Promise((resolve) => {
      let tx;
      try {
        tx = db.transaction(STORE, 'readwrite');
        tx.objectStore(STORE).put(data, key);
      } catch (e) {
        resolve(5);
        return;
      }
      tx.oncomplete = () => resolve(0);
      tx.onerror = tx.onabort = () =>
        resolve(tx.error && tx.error.name === 'QuotaExceededError' ? 101 : 5);
    });
  }

  // ---- zip files ----

  const CRC_TABLE = (() => {
    const t = new Int32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c;
    }
    return t;
  })();
  function crc32(data) {
    let c = -1;
    for (let i = 0; i < data.length; ++i) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }

  const broken = (why) => new WorldError('This zip file is damaged (' + why + '). Nothing was changed.');
  const mib = (n) => n / (1 << 20) + ' MiB';

  // The entries of a zip from its central directory. fflate inflates; the
  // directory is read here so that sizes are known before anything is
  // inflated and every file's checksum is checked (fflate checks none).
  function zipEntries(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u16 = (o) => view.getUint16(o, true);
    const u32 = (o) => view.getUint32(o, true);
    let end = -1;
    for (let e = bytes.length - 22; e >= 0 && e >= bytes.length - 22 - 0xffff; --e) {
      if (u32(e) === 0x06054b50) {
        end = e;
        break;
      }
    }
    if (end < 0) {
      if (bytes.length >= 4 && u32(0) === 0x04034b50) throw broken('it is cut short');
      throw new WorldError('This file is not a zip file. Nothing was changed.');
    }
    const count = u16(end + 10);
    let at = u32(end + 16);
    if (at + u32(end + 12) > end) throw broken('its directory lies outside the file');
    const entries = [];
    for (let i = 0; i < count; ++i) {
      if (at + 46 > end || u32(at) !== 0x02014b50) throw broken('its directory is cut short');
      const nameLength = u16(at + 28);
      entries.push({
        flags: u16(at + 8),
        method: u16(at + 10),
        crc: u32(at + 16),
        packed: u32(at + 20),
        size: u32(at + 24),
        name: bytes.subarray(at + 46, at + 46 + nameLength),
        local: u32(at + 42),
      });
      at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    const data = (entry) => {
      const lo = entry.local;
      if (lo + 30 > bytes.length || u32(lo) !== 0x04034b50) throw broken('a file is missing');
      const start = lo + 30 + u16(lo + 26) + u16(lo + 28);
      if (start + entry.packed > bytes.length) throw broken('a file is cut short');
      const raw = bytes.subarray(start, start + entry.packed);
      let out;
      if (entry.method === 0) {
        out = raw.slice();
      } else if (entry.method === 8) {
        try {
          out = fflate.inflateSync(raw, { out: new Uint8Array(entry.size) });
        } catch (e) {
          throw broken('a file does not inflate');
        }
      } else {
        throw new WorldError('This zip file uses a compression the page cannot read. Nothing was changed.');
      }
      if (out.length !== entry.size || crc32(out) !== entry.crc) throw broken('a checksum is wrong');
      return out;
    };
    return { entries, data };
  }

  // The files of a world: the files of the zip's folder, one level deep,
  // or of its only top folder; folders and other levels are no part of it.
  function worldFromZip(bytes) {
    if (bytes.length > LIMITS.zipBytes)
      throw new WorldError('This zip file is larger than ' + mib(LIMITS.zipBytes) + '. Nothing was changed.');
    const { entries, data } = zipEntries(bytes);
    const named = entries
      .map((e) => {
        const utf8 = (e.flags & 0x800) !== 0;
        // Without the UTF-8 flag a zip's names are code page 437 bytes.
        const path = utf8 ? new TextDecoder().decode(e.name) : bytesToKey(e.name);
        return { entry: e, path, utf8 };
      })
      .filter((f) => !f.path.endsWith('/') && !f.path.startsWith('__MACOSX/'));
    const tops = new Set(named.map((f) => (f.path.includes('/') ? f.path.split('/')[0] : '')));
    const strip = tops.size === 1 && !tops.has('') ? [...tops][0].length + 1 : 0;
    const files = [];
    let total = 0;
    for (const f of named) {
      const rest = f.path.slice(strip);
      if (rest.includes('/')) continue;
      if (f.entry.flags & 1) throw new WorldError('This zip file is encrypted. Nothing was changed.');
      if (f.entry.size > LIMITS.fileBytes)
        throw new WorldError('The file ' + rest + ' is larger than ' + mib(LIMITS.fileBytes) + '. Nothing was changed.');
      total += f.entry.size;
      if (total > LIMITS.worldBytes)
        throw new WorldError('This world holds more than ' + mib(LIMITS.worldBytes) + '. Nothing was changed.');
      files.push({ key: f.utf8 ? unicodeToKey(rest) : rest, entry: f.entry });
    }
    return checkWorld(files.map((f) => [f.key, () => data(f.entry)]));
  }

  async function worldFromFolder(fileList) {
    const files = [];
    for (const file of fileList) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      if (parts.length > 2) continue;  // in a folder of the folder
      if (file.size > LIMITS.fileBytes)
        throw new WorldError('The file ' + file.name + ' is larger than ' + mib(LIMITS.fileBytes) + '. Nothing was changed.');
      files.push([unicodeToKey(parts[parts.length - 1]), file]);
    }
    const read = await Promise.all(files.map(async ([k, f]) => [k, new Uint8Array(await f.arrayBuffer())]));
    return checkWorld(read.map(([k, d]) => [k, () => d]));
  }

  function checkWorld(files) {
    if (files.length > LIMITS.files)
      throw new WorldError('This world has more than ' + LIMITS.files + ' files. Nothing was changed.');
    const world = new Map();
    for (const [key, read] of files) {
      if (!isPlainName(key)) continue;
      if (world.has(key)) throw new WorldError('The file ' + key + ' is there twice. Nothing was changed.');
      world.set(key, read());
    }
    if (![...world.keys()].some(isSettings))
      throw new WorldError(
        'This is no Vorlan world: it has no Vorlan.cfg (line 1 a run counter, line 2 the start room). Nothing was changed.');
    return world;
  }

  function zipOfWorld(files) {
    const entries = {};
    for (const [key, data] of files) entries[keyToUnicode(key)] = data;
    return fflate.zipSync(entries, { level: 6 });
  }

  // ---- the terminal, keys and sound ----

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16,
    theme: { background: '#000000', foreground: '#c0c0c0' },
  });
  const keys = [];  // typed bytes, UTF-8
  let keyWaiter = null;
  let pendingWrites = 0;
  let closing = false;  // the page is replacing the world: no more writes
  let refuseWrites = 0;  // tests: every write fails with this code
  let onTimedWait = null;  // tests: called once, just after a timed wait began
  let db = null;
  let audio = null;
  let oscillator = null;
  const encoder = new TextEncoder();
  const stats = {
    lineReads: 0,
    keyReads: 0,
    blocked: false,  // the program waits for a key and nothing else
    timedWaits: 0,
    tones: [],
    runEnds: [],
    firstPromptMs: null,
  };

  function typed(text) {
    // A browser starts sound only after a user's gesture: the first key.
    if (!audio && window.AudioContext) {
      try {
        audio = new AudioContext();
      } catch (e) {
        audio = null;
      }
    }
    const bytes = encoder.encode(text);
    for (let i = 0; i < bytes.length; ++i) keys.push(bytes[i]);
    if (keyWaiter) keyWaiter();
  }

  const soundBox = document.getElementById('sound');

  const host = {
    files: [],
    waitScale: waitScale >= 0 ? waitScale : 1,
    write(text) {
      ++pendingWrites;
      term.write(text, () => --pendingWrites);
    },
    keyWaiting: () => keys.length > 0,
    takeKeys(cap) {
      const n = Math.min(cap, keys.length);
      const out = Uint8Array.from(keys.slice(0, n));
      keys.splice(0, n);
      return out;
    },
    waitKey(ms) {
      if (keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = null;
        const done = () => {
          if (timer !== null) clearTimeout(timer);
          keyWaiter = null;
          stats.blocked = false;
          resolve();
        };
        keyWaiter = done;
        if (ms >= 0) {
          ++stats.timedWaits;
          timer = setTimeout(done, ms);
          if (onTimedWait) {
            const hook = onTimedWait;
            onTimedWait = null;
            setTimeout(hook, 0);
          }
        } else {
          stats.blocked = true;
        }
      });
    },
    reading(what) {
      if (what === 1) {
        ++stats.lineReads;
        if (stats.firstPromptMs === null) stats.firstPromptMs = performance.now();
      } else {
        ++stats.keyReads;
      }
    },
    toneStart(hz) {
      stats.tones.push(hz);
      if (!audio || !soundBox.checked) return;
      audio.resume().catch(() => {});
      const gain = audio.createGain();
      gain.gain.value = 0.05;
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hz;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start();
    },
    toneStop() {
      if (!oscillator) return;
      oscillator.stop();
      oscillator.disconnect();
      oscillator = null;
    },
    // Resolves once the file is committed; never while the page replaces
    // the world, so that the old run writes nothing into the new one.
    storeFile(name, data) {
      if (closing) return new Promise(() => {});
      if (refuseWrites) return Promise.resolve(refuseWrites);
      return putFile(db, bytesToKey(name), data);
    },
    reportError: (text) => console.error(text),
    runEnded: (code) => stats.runEnds.push(code),
    // The studio's side (web/studio): the player's room, files the studio
    // wrote while the run goes on, and a new run asked for.
    changed: [],
    nextRun: null,
    stopRun: false,
    inRoom(name) {
      hooks.room = bytesToKey(name);
      document.dispatchEvent(new CustomEvent('vorlan-room', { detail: hooks.room }));
    },
  };

  // What the studio (web/studio/studio.js) uses of the page.
  const hooks = {
    dbName,
    room: null,  // the position the player's run stands at, one character per byte
    playing: false,  // this tab runs the world (another tab may hold it)
    openDb: () => openDb(dbName),
    bytesToKey,
    keyToBytes,
    // The studio wrote these files: the run reads them as it would a change on disk.
    wrote(files) {
      for (const [key, data] of files) host.changed.push([keyToBytes(key), data]);
    },
    // Ends the run (as the end of input would) and starts one at the room, as /P does.
    playFrom(key) {
      if (!hooks.playing) return false;
      host.nextRun = [encoder.encode('/P'), keyToBytes(key)];
      host.stopRun = true;
      keys.length = 0;
      if (keyWaiter) keyWaiter();
      return true;
    },
    focusTerminal: () => term.focus(),
    showMessage: (text) => showMessage(text),
  };
  window.vorlanHooks = hooks;

  // ---- the page ----

  const message = document.getElementById('message');
  function showMessage(text) {
    message.textContent = text;
    message.hidden = !text;
  }

  function otherWorldUrl() {
    const url = new URL(location.href);
    url.searchParams.delete('world');
    return url.href;
  }

  async function playWorld(world, from) {
    if (!confirm('Play the world from ' + from + '? It takes the place of the world kept in this browser ' +
        '(save that one as a .zip first to keep it).')) return;
    closing = true;
    try {
      const own = await openDb('vorlan');
      await replaceAll(own, world);
    } catch (e) {
      closing = false;
      throw new WorldError('The browser refused to keep the world (' + e.message + '). Nothing was changed.');
    }
    location.href = otherWorldUrl();
  }

  async function openZipFile(file) {
    try {
      if (file.size > LIMITS.zipBytes)
        throw new WorldError('This zip file is larger than ' + mib(LIMITS.zipBytes) + '. Nothing was changed.');
      const world = worldFromZip(new Uint8Array(await file.arrayBuffer()));
      showMessage('');
      await playWorld(world, file.name);
    } catch (e) {
      showMessage(e instanceof WorldError ? e.message : 'The world could not be read: ' + e.message);
    }
  }

  function wire() {
    const folderInput = document.getElementById('folder-input');
    const zipInput = document.getElementById('zip-input');
    document.getElementById('open-folder').onclick = () => folderInput.click();
    document.getElementById('open-zip').onclick = () => zipInput.click();
    folderInput.onchange = async () => {
      try {
        const world = await worldFromFolder(folderInput.files);
        const first = folderInput.files[0];
        const folder = first ? first.webkitRelativePath.split('/')[0] : 'the folder';
        folderInput.value = '';
        showMessage('');
        await playWorld(world, folder);
      } catch (e) {
        folderInput.value = '';
        showMessage(e instanceof WorldError ? e.message : 'The folder could not be read: ' + e.message);
      }
    };
    zipInput.onchange = () => {
      const file = zipInput.files[0];
      zipInput.value = '';
      if (file) openZipFile(file);
    };
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const file = e.dataTransfer.files[0];
      if (file) openZipFile(file);
    });
    document.getElementById('save-zip').onclick = async () => {
      const zip = zipOfWorld(await readAll(db));
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
      const base = publishedUrl ? publishedUrl.split('/').pop().replace(/\.zip$/i, '') : 'vorlan-world';
      link.download = base + '.zip';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      term.focus();
    };
    document.getElementById('start-over').onclick = async () => {
      const what = publishedUrl ? 'the published world as it was first played' : 'a fresh starter world';
      if (!confirm('Start over with ' + what + '? Every room, the log and the progress kept in this browser go.')) {
        term.focus();
        return;
      }
      closing = true;
      await replaceAll(db, new Map());
      location.reload();
    };
    soundBox.checked = localStorage.getItem('vorlan sound') !== 'off';
    soundBox.onchange = () => {
      localStorage.setItem('vorlan sound', soundBox.checked ? 'on' : 'off');
      if (!soundBox.checked) host.toneStop();
      term.focus();
    };
  }

  async function fetchWorld(url) {
    const reply = await fetch(url);
    if (!reply.ok) throw new WorldError('The world ' + publishedParam + ' could not be fetched (' + reply.status + ').');
    const length = Number(reply.headers.get('Content-Length') || 0);
    if (length > LIMITS.zipBytes)
      throw new WorldError('The world ' + publishedParam + ' is larger than ' + mib(LIMITS.zipBytes) + '.');
    return worldFromZip(new Uint8Array(await reply.arrayBuffer()));
  }

  // One tab at a time plays a world: two would each keep their own copy in
  // memory and write over each other's files. Resolves once this tab holds
  // the world, at once or when the other tab has closed.
  function holdWorld() {
    if (!navigator.locks) return Promise.resolve();
    const name = 'vorlan ' + dbName;
    return new Promise((resolve) => {
      navigator.locks.request(name, { ifAvailable: true }, (lock) => {
        if (!lock) {
          showMessage('This world is open in another tab of this browser. It plays here once that tab is closed.');
          navigator.locks.request(name, () => {
            showMessage('');
            resolve();
            return new Promise(() => {});
          });
          return undefined;
        }
        resolve();
        return new Promise(() => {});  // held while the page lives
      });
    });
  }

  async function start() {
    term.open(document.getElementById('terminal'));
    term.onData(typed);
    term.focus();
    wire();
    if (publishedParam) document.getElementById('world-name').textContent = publishedParam;
    await holdWorld();
    db = await openDb(dbName);
    let files = await readAll(db);
    if (publishedUrl && files.length === 0) {
      // A visitor's first visit: the published world becomes theirs.
      try {
        await replaceAll(db, await fetchWorld(publishedUrl));
      } catch (e) {
        const text = e instanceof WorldError ? e.message : 'The world ' + publishedParam + ' could not be read: ' + e.message;
        showMessage(text);
        term.write(text);
        return;
      }
      files = await readAll(db);
    }
    host.files = files.map(([key, data]) => [keyToBytes(key), data]);
    hooks.playing = true;
    await createVorlan({ vorlanHost: host, print: console.log, printErr: console.error });
  }

  // For the tests: the screen's text, the cursor and what the program does.
  window.vorlanPage = {
    stats,
    screen() {
      const buf = term.buffer.active;
      const rows = [];
      for (let y = 0; y < 25; ++y) rows.push(buf.getLine(buf.viewportY + y).translateToString(true));
      return rows;
    },
    cursor: () => [term.buffer.active.cursorX + 1, term.buffer.active.cursorY + 1],
    type: typed,
    refuseWrites: (code) => (refuseWrites = code),
    onTimedWait: (fn) => (onTimedWait = fn),
    // The program waits for a key, none is queued and the screen shows all.
    settled: () => stats.blocked && keys.length === 0 && pendingWrites === 0,
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch(() => {});
  start().catch((e) => showMessage('The page could not start: ' + e.message));
})();
