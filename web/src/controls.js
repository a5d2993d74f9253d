// The controls beside the terminal that the page and a published world's
// page share: the transcript, the text size, sound and the live region; and
// a download of bytes as a file.
const $ = (id) => document.getElementById(id);

// Offers the bytes as a file of that name and type.
export function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Wires them to the screen and the bridge; the transcript downloads as
// transcriptName through download(bytes, name, type).
export function wireScreenControls(screen, bridge, download, transcriptName) {
  $('transcript').onclick = () =>
    download(
      new TextEncoder().encode(screen.transcriptText()),
      transcriptName,
      'text/plain;charset=utf-8',
    );
  $('smaller').onclick = () => screen.setUserSize(Math.floor(screen.currentSize()) - 1);
  $('larger').onclick = () => screen.setUserSize(Math.floor(screen.currentSize()) + 1);
  $('fit').onclick = () => screen.setUserSize(null);
  $('sound').checked = localStorage.getItem('vorlan sound') !== 'off';
  $('sound').onchange = () => {
    localStorage.setItem('vorlan sound', $('sound').checked ? 'on' : 'off');
    if (!$('sound').checked) bridge.toneStop();
  };
  $('announce').checked = localStorage.getItem('vorlan announce') !== 'off';
  screen.announcing = $('announce').checked;
  $('announce').onchange = () => {
    screen.announcing = $('announce').checked;
    localStorage.setItem('vorlan announce', screen.announcing ? 'on' : 'off');
  };
}
