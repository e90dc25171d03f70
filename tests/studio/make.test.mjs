// The Studio's "Make an installer" view: what it builds is what
// `veltrane pack` builds, the warnings it shows before building, errors next
// to their fields, and cancelling.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  binDir, browserSuite, buildAndDownload, fillForm, launch, openAdvanced, openStudio, packWithTool, sampleData, settled, veltrane,
} from './studio_page.mjs';

const saver = join(binDir, 'veltrane-sample.scr');
const suite = browserSuite('make');
const { file } = suite;

// The page compresses in one worker per core it is told of: three, so that
// builds share their entries among workers on any machine, unless a case
// says otherwise.
const WORKERS = 3;

describe('the installer built in the page equals the one veltrane pack builds', () => {
  const severalFiles = () => ({
    saver,
    data: file('sea.dat', sampleData(70000, 1)),
    numbered: [
      { path: file('fish1.bmp', sampleData(120000, 2)) },
      { path: file('notes.txt', sampleData(3000, 3)), extension: '.TMP' },
      { path: file('random.bin', Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 7919) % 251))) },
    ],
    name: 'Grüße vom Riff   ',
    installerName: 'Riff.exe',
    firstNumber: 9,
    level: 9,
  });
  const cases = [
    { what: 'the saver alone, default level', settings: () => ({ saver, name: 'Meereswelt', installerName: 'Sea.World.exe' }) },
    { what: 'saver, data file and numbered files from 9 at level 9, one extension set by hand', settings: severalFiles },
    { what: 'the same in one worker', settings: severalFiles, cores: 1 },
    {
      what: 'every entry stored, level 1 otherwise',
      settings: () => ({
        saver,
        data: file('plain.dat', sampleData(20000, 4)),
        numbered: [{ path: file('a.wav', sampleData(9000, 5)) }],
        name: 'Abendrot',
        level: 1,
        compression: 'stored',
      }),
    },
    {
      what: 'every entry compressed, even one that grows',
      settings: () => ({
        saver,
        data: file('noise.dat', Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 2654435761) >>> 24))),
        name: 'Rauschen',
        compression: 'compressed',
      }),
    },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const settings = c.settings();
      const page = await suite.open({ cores: c.cores || WORKERS });
      await fillForm(page, settings);
      const fromPage = await buildAndDownload(page);
      const entries = 1 + (settings.data ? 1 : 0) + (settings.numbered || []).length;
      const workers = settings.compression === 'stored' ? 1 : Math.min(c.cores || WORKERS, entries);
      assert.equal(await page.getAttribute('body', 'data-build-workers'), String(workers));
      const fromTool = packWithTool(settings, suite.work);
      assert.equal(fromPage.length, fromTool.length, 'sizes differ');
      assert.ok(fromPage.equals(fromTool), 'bytes differ');
      await page.close();
    });
  }

  test('a 20 MB payload is packed without running out of memory', async () => {
    const settings = { saver, data: file('big.dat', sampleData(20 * 1024 * 1024, 6)), name: 'Groß', level: 1 };
    const page = await suite.open({ cores: WORKERS });
    await fillForm(page, settings);
    const fromPage = await buildAndDownload(page);
    assert.ok(fromPage.equals(packWithTool(settings, suite.work)), 'bytes differ');
    await page.close();
  });
});

describe('the preview', () => {
  test('shows the targets, the confirmation with the byte count and the finish text', async () => {
    const page = await suite.open();
    await fillForm(page, {
      saver,
      data: file('demo.dat', sampleData(1000, 7)),
      numbered: [{ path: file('pic.bmp', sampleData(500, 8)) }, { path: file('pic2.BMP', sampleData(600, 9)) }],
      name: 'Sea World  ',
      installerName: 'Sea.World.exe',
      firstNumber: 9,
    });
    const targets = await page.locator('#preview-targets code').allTextContents();
    assert.deepEqual(targets, [
      'C:\\WINDOWS\\SEA.SCR',
      'C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\Sea.World.DAT',
      'C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0009.bmp',
      'C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0010.BMP',
    ]);
    const total = 48640 + 1000 + 500 + 600;
    assert.equal(
      await page.textContent('#preview-confirmation'),
      `Dieses Programm installiert SEA.SCR (Sea World Bildschirmschoner) nach C:\\WINDOWS und macht diesen zu Ihrem Standard-Bildschirmschoner. Die Installation benötigt ${total.toLocaleString('en-US')} Byte.`,
    );
    assert.equal(await page.textContent('#preview-caption'), 'Installation des Bildschirmschoners Sea World');
    assert.match(await page.textContent('#preview-finish'), /C:\\WINDOWS\\PELLIVAR\\VELTRANE\\SEA\.WORLD kopiert\.$/);
    assert.match(await page.textContent('#display-name-info'), /11 of 32 bytes.*“Sea World”/);

    // Reordering moves the numbers with the files.
    await page.click('#numbered-list li:nth-child(2) button[aria-label="Move pic2.BMP up"]');
    await settled(page);
    assert.deepEqual((await page.locator('#preview-targets code').allTextContents()).slice(2), [
      'C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0009.BMP',
      'C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\FILE0010.bmp',
    ]);
    assert.match(await page.locator('#preview-targets li').nth(2).textContent(), /pic2\.BMP/);
    await suite.screenshot(page, 'make');
    await page.close();
  });

  test('follows the browser language and switches without losing anything entered', async () => {
    const german = await launch({ locale: 'de-DE' });
    try {
      const page = await openStudio(german);
      assert.equal(await page.textContent('#tab-make'), 'Installationsprogramm erstellen');
      await fillForm(page, { saver, name: 'Meereswelt', installerName: 'Meer.exe' });
      await page.selectOption('#language', 'en');
      await settled(page);
      assert.equal(await page.textContent('#tab-make'), 'Make an installer');
      assert.equal(await page.inputValue('#display-name'), 'Meereswelt');
      assert.equal(await page.inputValue('#installer-name'), 'Meer.exe');
      assert.match(await page.textContent('#saver-file'), /veltrane-sample\.scr/);
    } finally {
      await german.close();
    }
  });
});

describe('warnings before building, each next to what it concerns', () => {
  const cases = [
    {
      what: 'an installer name without .exe',
      settings: () => ({ saver, name: 'X', installerName: 'Sea.World' }),
      code: 'installerNameNotExe', at: '#installer-name-message', text: /\.exe/,
    },
    {
      what: 'two entries landing on the same file',
      settings: () => ({
        saver, data: file('d.dat', 'data'), name: 'X', installerName: 'file0009.exe', firstNumber: 9,
        numbered: [{ path: file('n.dat', 'numbered'), extension: '.DAT' }],
      }),
      code: 'sameTarget', at: '#data-message', text: /FILE0009\.DAT|file0009\.DAT/i,
    },
    {
      what: 'an extension without its dot',
      settings: () => ({
        saver, data: file('d.dat', 'data'), name: 'X',
        numbered: [{ path: file('p.bmp', 'picture'), extension: 'BMP' }],
      }),
      code: 'extensionWithoutDot', at: '#numbered-list .message', text: /FILE0000BMP/,
    },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const page = await suite.open();
      await fillForm(page, c.settings());
      await page.waitForSelector(`#warnings li[data-code="${c.code}"]`);
      const near = page.locator(c.at);
      assert.match(await near.getAttribute('class'), /warning/);
      assert.match(await near.textContent(), c.text);
      // A warning does not stop the build.
      await page.click('#build');
      await page.waitForSelector('#download-installer', { timeout: 120000 });
      await page.close();
    });
  }

  test('a clean form has none', async () => {
    const page = await suite.open();
    await fillForm(page, { saver, name: 'Sauber', installerName: 'Sauber.exe' });
    assert.equal(await page.locator('#warnings li[data-code]').count(), 0);
    await page.close();
  });
});

describe('errors stop the build and say what to fix, keeping everything entered', () => {
  const cases = [
    { what: 'a display name of 33 bytes', settings: { name: 'A'.repeat(33) }, at: '#display-name-message', text: /33 bytes/ },
    { what: 'a display name Windows-1252 cannot hold', settings: { name: 'Łódź' }, at: '#display-name-message', text: /Windows-1252/ },
    { what: 'an empty display name', settings: { name: '' }, at: '#display-name-message', text: /Enter the display name/ },
    { what: 'a first number out of range', settings: { name: 'X', firstNumber: 70000 }, at: '#first-number-message', text: /0 to 65535/ },
    {
      what: 'an extension of five characters',
      settings: { name: 'X', data: 'data', numbered: [{ extension: '.JPEG' }] },
      at: '#numbered-list .message', text: /longer than 4/,
    },
    { what: 'numbered files without a data file', settings: { name: 'X', numbered: [{}] }, at: '#numbered-message', text: /data file/ },
    { what: 'an empty file', settings: { name: 'X', data: '' }, at: '#data-message', text: /empty/ },
    // What `veltrane pack` refuses, the page refuses too (the authoring core decides both).
    { what: 'a saver that is not a Windows program', settings: { saver: 'not a program\n', name: 'X' }, at: '#saver-message', text: /not a Windows program/ },
    {
      what: 'a saver built for another processor',
      settings: {
        saver: (() => {
          const bytes = readFileSync(saver);
          bytes.writeUInt16LE(0x8664, bytes.readUInt32LE(60) + 4);
          return bytes;
        })(),
        name: 'X',
      },
      at: '#saver-message', text: /another processor/,
    },
    { what: 'a reserved installer name', settings: { name: 'X', installerName: 'CON.exe' }, at: '#installer-name-message', text: /CON\.SCR.*device/ },
    { what: 'a colon in the installer name', settings: { name: 'X', installerName: 'Urlaub:2025.exe' }, at: '#installer-name-message', text: /URLAUB:2025\.SCR.*“:”/ },
    { what: 'a slash in the installer name', settings: { name: 'X', installerName: 'Urlaub/2025.exe' }, at: '#installer-name-message', text: /“\/”/ },
    { what: 'an installer name Windows-1252 cannot hold', settings: { name: 'X', installerName: 'Łódź.exe' }, at: '#installer-name-message', text: /Windows-1252/ },
    {
      what: 'a path over 259 characters',
      settings: { name: 'X', data: 'data', installerName: `${'L'.repeat(120)}.exe` },
      at: '#data-message', text: /longer than 259 characters/,
    },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const settings = { saver, ...c.settings };
      if (typeof settings.data === 'string') settings.data = file('err.dat', settings.data);
      if (settings.saver !== saver) settings.saver = file('err.scr', settings.saver);
      if (settings.numbered)
        settings.numbered = settings.numbered.map((n, i) => ({ path: file(`n${i}.bmp`, 'x'), ...n }));
      const page = await suite.open();
      await fillForm(page, settings);
      await page.click('#build');
      await page.waitForSelector('#build-status.error');
      assert.match(await page.textContent('#build-status'), /nothing was built/);
      const near = page.locator(c.at);
      assert.match(await near.getAttribute('class'), /error/);
      assert.match(await near.textContent(), c.text);
      assert.equal(await page.locator('#download-installer').count(), 0);
      assert.equal(await page.inputValue('#display-name'), settings.name);
      await page.close();
    });
  }

  test('without a saver', async () => {
    const page = await suite.open();
    await fillForm(page, { name: 'X' });
    await page.click('#build');
    await page.waitForSelector('#saver-message.error');
    assert.match(await page.textContent('#saver-message'), /Choose the screen saver/);
    await page.close();
  });
});

test('a file deleted after it was chosen stops the build with a sentence naming it, keeping the form', async () => {
  const gone = file('gone.bmp', sampleData(50000, 11));
  const settings = { saver, data: file('kept.dat', sampleData(60000, 12)), numbered: [{ path: gone }], name: 'Weg' };
  const page = await suite.open({ cores: WORKERS });
  await fillForm(page, settings);
  rmSync(gone);
  await page.click('#build');
  await page.waitForSelector('#build-status.error');
  assert.match(await page.textContent('#build-status'), /could not be built: gone\.bmp: cannot be read/);
  assert.equal(await page.locator('#download-installer').count(), 0);
  assert.ok(await page.locator('#build').isEnabled());
  assert.equal(await page.inputValue('#display-name'), 'Weg');
  assert.match(await page.textContent('#numbered-list'), /gone\.bmp/);
  await page.close();
});

test('Cancel stops a build, keeps the form, and the next build works', async () => {
  const page = await suite.open({ cores: WORKERS });
  const settings = { saver, data: file('cancel.dat', sampleData(4 * 1024 * 1024, 10)), name: 'Abbruch', level: 9 };
  await fillForm(page, settings);
  // Cancel as soon as the first progress shows, whatever the machine's speed.
  await page.evaluate(() => {
    const status = document.getElementById('build-status');
    const observer = new MutationObserver(() => {
      if (/%/.test(status.textContent)) {
        observer.disconnect();
        document.getElementById('cancel').click();
      }
    });
    observer.observe(status, { childList: true, characterData: true, subtree: true });
  });
  await page.click('#build');
  await page.waitForFunction(() => /Cancelled/.test(document.getElementById('build-status').textContent));
  assert.equal(await page.locator('#download-installer').count(), 0);
  assert.ok(await page.locator('#cancel').isHidden());
  assert.ok(await page.locator('#build-progress').isHidden());
  assert.equal(await page.inputValue('#display-name'), 'Abbruch');
  assert.match(await page.textContent('#data-file'), /cancel\.dat/);

  await openAdvanced(page);
  await page.selectOption('#level', '1');
  const fromPage = await buildAndDownload(page);
  assert.ok(fromPage.equals(packWithTool({ ...settings, level: 1 }, suite.work)));
  await page.close();
});

// Small real pictures of every kind the slide show shows: BMP and GIF
// written here, PNG and JPEG drawn by the browser.
async function makePictures(page) {
  const bmp = Buffer.alloc(54 + 16);
  bmp.write('BM', 0, 'latin1');
  bmp.writeUInt32LE(bmp.length, 2);
  bmp.writeUInt32LE(54, 10);
  bmp.writeUInt32LE(40, 14);
  bmp.writeInt32LE(2, 18);
  bmp.writeInt32LE(2, 22);
  bmp.writeUInt16LE(1, 26);
  bmp.writeUInt16LE(24, 28);
  bmp.writeUInt32LE(16, 34);
  bmp.fill(0x80, 54);
  const gif = Buffer.from('47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b', 'hex');
  const drawn = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(8, 6);
    const context = canvas.getContext('2d');
    context.fillStyle = '#3080c0';
    context.fillRect(0, 0, 8, 6);
    const bytes = async (type) => Array.from(new Uint8Array(await (await canvas.convertToBlob({ type })).arrayBuffer()));
    return { png: await bytes('image/png'), jpeg: await bytes('image/jpeg') };
  });
  return { bmp, gif, png: Buffer.from(drawn.png), jpeg: Buffer.from(drawn.jpeg) };
}

test('from pictures: the slide-show saver, its settings and the pictures make what veltrane pack --slideshow makes', async () => {
  const page = await suite.open();
  const made = await makePictures(page);
  // Each gets the extension of its kind, whatever its name says.
  const pictures = [
    { path: file('beach.jpeg', made.jpeg), caption: 'Am Strand', target: 'FILE0009.JPG' },
    { path: file('reef.bmp', made.bmp), caption: '', target: 'FILE0010.BMP' },
    { path: file('wave.gif', made.gif), caption: '', target: 'FILE0011.GIF' },
    { path: file('sunset.jpg', made.png), caption: '', target: 'FILE0012.PNG' },
  ];
  await page.check('#source-pictures');
  assert.ok(await page.locator('#saver-slot').isHidden());
  await page.setInputFiles('#numbered-input', pictures.map((p) => p.path));
  await settled(page);
  const key = await page.getAttribute('#numbered-list li:first-child', 'data-key');
  await page.fill(`#row-caption-${key}`, pictures[0].caption);
  await page.fill('#slide-seconds', '8');
  await page.selectOption('#slide-order', 'shuffled');
  await page.selectOption('#slide-fit', 'fill');
  await page.fill('#display-name', 'Urlaub');
  await page.fill('#installer-name', 'Urlaub.exe');
  await openAdvanced(page);
  await page.fill('#first-number', '9');
  await settled(page);
  assert.deepEqual(
    (await page.locator('#preview-targets code').allTextContents()).slice(2),
    pictures.map((p) => `C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Urlaub\\${p.target}`),
  );
  assert.equal(await page.locator('#numbered-list .message.error').count(), 0);
  const installer = join(suite.work, 'Urlaub.exe');
  const fromPage = await buildAndDownload(page);
  writeFileSync(installer, fromPage);
  const fromTool = join(suite.work, 'Urlaub-tool.exe');
  veltrane('pack', '--slideshow', '-q', '-o', fromTool, '--name', 'Urlaub', '--first-number', '9',
    '--saver', join(binDir, 'veltrane-slideshow.scr'), '--seconds', '8', '--order', 'shuffled', '--fit', 'fill',
    ...pictures.flatMap((p) => (p.caption ? ['--caption', p.caption, p.path] : [p.path])));
  assert.ok(fromPage.equals(readFileSync(fromTool)), 'bytes differ from the tool\'s');
  const out = join(suite.work, 'urlaub-out');
  veltrane('extract', installer, '-d', out);
  assert.ok(readFileSync(join(out, 'URLAUB.SCR')).equals(readFileSync(join(binDir, 'veltrane-slideshow.scr'))));
  assert.equal(
    readFileSync(join(out, 'Urlaub', 'Urlaub.DAT'), 'utf8'),
    'veltrane-slideshow 1\nseconds = 8\norder = shuffled\nfit = fill\nbackground = #000000\ntransition = fade\n' +
      'picture 9 = JPG\npicture 10 = BMP\npicture 11 = GIF\npicture 12 = PNG\ncaption 9 = Am Strand\n',
  );
  for (const p of pictures) assert.ok(readFileSync(join(out, 'Urlaub', p.target)).equals(readFileSync(p.path)), p.target);

  // Back to a program: its own files, none chosen here; the pictures are
  // not among them.
  await page.check('#source-program');
  assert.ok(await page.locator('#slideshow-settings').isHidden());
  assert.match(await page.textContent('#saver-file'), /No file chosen/);
  assert.equal(await page.locator('#numbered-list li').count(), 0);
  await page.close();
});

test('from pictures: screen-sized pictures and refused ones as veltrane pack --slideshow --shrink makes them', async () => {
  const page = await suite.open();
  // Photos larger than a 1920x1080 screen, drawn by the browser: a JPEG, a
  // PNG with transparency; and a JPEG smaller than the screen.
  const drawn = await page.evaluate(async () => {
    const picture = async (width, height, type, clear) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      const gradient = context.createLinearGradient(0, 0, width, height);
      gradient.addColorStop(0, '#204080');
      gradient.addColorStop(1, '#e0a040');
      context.fillStyle = gradient;
      context.fillRect(0, 0, width, height);
      context.fillStyle = '#ffffff';
      context.font = '120px sans-serif';
      for (let y = 150; y < height; y += 300) context.fillText('Veltrane Studio', 40, y);
      if (clear) context.clearRect(0, 0, width / 4, height / 4);
      const bytes = new Uint8Array(await (await canvas.convertToBlob({ type, quality: 0.95 })).arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    };
    return {
      photo: await picture(3000, 2000, 'image/jpeg'),
      logo: await picture(2200, 2200, 'image/png', true),
      small: await picture(800, 600, 'image/jpeg'),
    };
  });
  const photo = Buffer.from(drawn.photo, 'base64');
  const pictures = [file('photo.jpg', photo), file('logo.png', Buffer.from(drawn.logo, 'base64')),
    file('small.jpg', Buffer.from(drawn.small, 'base64'))];
  await page.check('#source-pictures');
  await page.fill('#display-name', 'Fotos');
  await page.fill('#installer-name', 'Fotos.exe');
  assert.ok(await page.isChecked('#slide-shrink'), 'screen-sized pictures are on by default');
  await page.selectOption('#slide-screen', '1920x1080');
  await page.fill('#slide-quality', '85');
  await page.setInputFiles('#numbered-input', pictures);
  await settled(page);
  assert.match(await page.textContent('#slide-sizes'),
    /Installer: about .* MB with the pictures as they are, about .* MB screen-sized \(2 of 3 pictures made smaller\)/);
  const rows = page.locator('#numbered-list .message');
  assert.match(await rows.nth(0).textContent(), /Screen-sized: 3000 × 2000 → 1620 × 1080 pixels/);
  assert.match(await rows.nth(1).textContent(), /Screen-sized: 2200 × 2200 → 1080 × 1080 pixels/);
  assert.equal(await rows.nth(2).textContent(), '');
  assert.deepEqual((await page.locator('#preview-targets code').allTextContents()).slice(2).map((p) => p.slice(-12)),
    ['FILE0000.JPG', 'FILE0001.PNG', 'FILE0002.JPG']);
  const tool = (output, ...extra) => {
    veltrane('pack', '--slideshow', '-q', '-o', output, '--name', 'Fotos', '--saver', join(binDir, 'veltrane-slideshow.scr'),
      '--shrink', '1920x1080', '--quality', '85', ...extra);
    return readFileSync(output);
  };
  const fromPage = await buildAndDownload(page);
  assert.ok(fromPage.equals(tool(join(suite.work, 'Fotos-tool.exe'), ...pictures)), 'bytes differ from the tool\'s');

  // A picture cut short: refused until the user chooses to pack it as it is.
  const cut = file('cut.jpg', photo.subarray(0, photo.length / 2));
  await page.setInputFiles('#numbered-input', cut);
  await settled(page);
  assert.match(await rows.nth(3).getAttribute('class'), /error/);
  assert.match(await rows.nth(3).textContent(), /cut off/);
  await page.click('#build');
  await page.waitForSelector('#build-status.error');
  await page.check('#keep-refused');
  await settled(page);
  assert.match(await rows.nth(3).getAttribute('class'), /warning/);
  const forced = await buildAndDownload(page);
  assert.ok(forced.equals(tool(join(suite.work, 'Fotos-forced.exe'), '--force', ...pictures, cut)), 'bytes differ from the tool\'s');
  await page.close();
});

test('each mode keeps its own files: numbered files are no pictures, pictures no numbered files', async () => {
  const settings = {
    saver, data: file('mode.dat', sampleData(1500, 51)), name: 'Modus',
    numbered: [{ path: file('sound.wav', sampleData(900, 52)) }],
  };
  const page = await suite.open();
  const made = await makePictures(page);
  await fillForm(page, settings);
  await page.check('#source-pictures');
  await settled(page);
  assert.equal(await page.locator('#numbered-list li').count(), 0);
  await page.setInputFiles('#numbered-input', file('dune.gif', made.gif));
  await settled(page);
  const key = await page.getAttribute('#numbered-list li:first-child', 'data-key');
  await page.fill(`#row-caption-${key}`, 'Düne');

  await page.check('#source-program');
  await settled(page);
  assert.deepEqual(await page.locator('#numbered-list .file-line').allTextContents(), ['sound.wav, 900 bytes']);
  assert.match(await page.textContent('#saver-file'), /veltrane-sample\.scr/);
  assert.match(await page.textContent('#data-file'), /mode\.dat/);
  assert.equal(await page.textContent('#numbered-message'), '');
  assert.ok((await buildAndDownload(page)).equals(packWithTool(settings, suite.work)), 'bytes differ');

  await page.check('#source-pictures');
  await settled(page);
  assert.deepEqual(await page.locator('#numbered-list .file-line').allTextContents(), ['dune.gif, 43 bytes']);
  assert.equal(await page.inputValue(`#row-caption-${key}`), 'Düne');
  await page.close();
});

test('from pictures: a file that is no BMP, JPEG, PNG or GIF picture is marked and stops the build', async () => {
  const page = await suite.open();
  const made = await makePictures(page);
  const tiff = Buffer.concat([Buffer.from('49492a0008000000', 'hex'), sampleData(200, 41)]);
  const files = [
    file('notes.jpg', 'Einkaufsliste: Brot, Milch\n'),
    file('scan.tiff', tiff),
    file('README', sampleData(300, 42)),
    file('good.png', made.png),
  ];
  await page.check('#source-pictures');
  await page.fill('#display-name', 'Bilder');
  await page.setInputFiles('#numbered-input', files);
  await settled(page);
  const messages = page.locator('#numbered-list .message');
  for (let i = 0; i < 3; ++i) {
    assert.match(await messages.nth(i).getAttribute('class'), /error/, `row ${i + 1}`);
    assert.match(await messages.nth(i).textContent(), /not a BMP, JPEG, PNG or GIF picture/);
  }
  assert.equal(await messages.nth(3).textContent(), '');
  await page.click('#build');
  await page.waitForSelector('#build-status.error');
  assert.match(await page.textContent('#build-status'), /nothing was built/);
  assert.equal(await page.locator('#download-installer').count(), 0);

  // Without them it builds.
  for (let i = 0; i < 3; ++i) await page.click('#numbered-list li:first-child button[aria-label^="Remove "]');
  await settled(page);
  assert.match(await page.locator('#preview-targets code').nth(2).textContent(), /FILE0000\.PNG$/);
  await buildAndDownload(page);
  await page.close();
});

test('switching to pictures and straight back keeps the saver chosen', async () => {
  const settings = { saver, data: file('own.dat', sampleData(2000, 31)), name: 'Eigen' };
  const page = await suite.open();
  await fillForm(page, settings);
  // Both switches in one go: the slide show's files, still being made for
  // the first, must not replace the user's.
  await page.evaluate(() => {
    document.getElementById('source-pictures').click();
    document.getElementById('source-program').click();
  });
  await settled(page);
  assert.match(await page.textContent('#saver-file'), /veltrane-sample\.scr/);
  assert.ok((await buildAndDownload(page)).equals(packWithTool(settings, suite.work)), 'bytes differ');
  await page.close();
});

test('from pictures: a slide-show setting the saver does not know is refused, not guessed', async () => {
  const page = await suite.open();
  // The form offers only good values; the worker is asked directly with
  // what a changed page or stored settings could send.
  const ask = (change) => page.evaluate(async (c) => {
    const answer = await serviceCore().call('slideSettings', {
      seconds: 6, order: 'packed', fit: 'fit', background: '#000000', transition: 'fade', captions: [], ...c,
    });
    return answer.ok ? { ok: true, text: new TextDecoder().decode(answer.bytes) } : answer;
  }, change);
  const cases = [
    { change: { background: '#-1' }, field: 'background' },
    { change: { background: '#12 34x' }, field: 'background' },
    { change: { background: '#12345' }, field: 'background' },
    { change: { background: 'red' }, field: 'background' },
    { change: { transition: 'dissolve' }, field: 'transition' },
    { change: { transition: '' }, field: 'transition' },
    { change: { order: 'random' }, field: 'order' },
    { change: { fit: 'stretch' }, field: 'fit' },
  ];
  for (const c of cases) {
    const answer = await ask(c.change);
    assert.equal(answer.ok, false, JSON.stringify(c.change));
    assert.equal(answer.field, c.field);
  }
  const good = await ask({ background: '#A0b1C2', transition: 'cut' });
  assert.ok(good.ok);
  assert.match(good.text, /\nbackground = #a0b1c2\ntransition = cut\n/i);

  // On the page: the error beside the setting, and nothing built.
  const made = await makePictures(page);
  await page.check('#source-pictures');
  await page.fill('#display-name', 'Falsch');
  await page.setInputFiles('#numbered-input', file('ok.bmp', made.bmp));
  await page.evaluate(() => {
    const select = document.getElementById('slide-transition');
    select.value = 'dissolve';
    select.dispatchEvent(new Event('input'));
  });
  await settled(page);
  assert.match(await page.getAttribute('#slide-transition-message', 'class'), /error/);
  await page.click('#build');
  await page.waitForSelector('#build-status.error');
  assert.equal(await page.locator('#download-installer').count(), 0);
  await page.selectOption('#slide-transition', 'cut');
  await settled(page);
  assert.equal(await page.textContent('#slide-transition-message'), '');
  await page.close();
});

test('the slide show\'s settings use the words the saver uses, in both languages', async () => {
  const page = await suite.open();
  await page.check('#source-pictures');
  await page.setInputFiles('#numbered-input', file('word.gif', (await makePictures(page)).gif));
  await settled(page);
  const words = async () => ({
    legend: await page.textContent('#slideshow-settings legend'),
    transition: await page.textContent('label[for=slide-transition]'),
    inOrder: await page.textContent('#slide-order option[value=packed]'),
    cut: await page.textContent('#slide-transition option[value=cut]'),
    caption: await page.getAttribute('#numbered-list .caption', 'placeholder'),
  });
  assert.deepEqual(await words(), { legend: 'Slide show', transition: 'Transition', inOrder: 'In order', cut: 'cut', caption: 'caption (optional)' });
  await page.selectOption('#language', 'de');
  assert.deepEqual(await words(), {
    legend: 'Diashow', transition: 'Übergang', inOrder: 'Der Reihe nach', cut: 'harter Schnitt', caption: 'Bildunterschrift (optional)',
  });
  await page.close();
});
