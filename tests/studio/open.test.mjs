// The Studio's "Open an installer" view: the verdict on any file, the
// entries under the names the installer gives them, testing, and taking
// entries out one by one or as a zip.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { unzipSync } from 'fflate';
import { binDir, browserSuite, sampleData, veltrane } from './studio_page.mjs';

const suite = browserSuite('open');
const { file } = suite;
let installer;
let inputs;

before(async () => {
  inputs = [
    join(binDir, 'veltrane-sample.scr'),
    file('sea.dat', sampleData(40000, 11)),
    file('fish.bmp', sampleData(90000, 12)),
    file('notes.txt', Buffer.from(Array.from({ length: 700 }, (_, i) => (i * 2654435761) >>> 24))),
  ];
  installer = join(suite.work, 'Sea.World.exe');
  veltrane('pack', '-q', '-o', installer, '--name', 'Sea World', '--first-number', '9', ...inputs);
});

async function openFile(page, path) {
  await page.click('#tab-open');
  await page.setInputFiles('#open-input', path);
  await page.waitForSelector('#open-verdict[data-state]');
  return page.getAttribute('#open-verdict', 'data-state');
}

async function download(page, click) {
  const [saved] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
}

test('an installer: its entries as the installer names them, tested, taken out one by one and as a zip', async () => {
  const page = await suite.open();
  assert.equal(await openFile(page, installer), 'intact');
  assert.match(await page.textContent('#open-verdict'), /is a Veltrane installer of “Sea World”: 4 files/);

  const [listing] = JSON.parse(veltrane('list', '--json', installer)).installers;
  const rows = page.locator('#entries tbody tr');
  assert.equal(await rows.count(), listing.entries.length);
  for (const [i, entry] of listing.entries.entries()) {
    const cells = await rows.nth(i).locator('td').allTextContents();
    assert.equal(cells[1], entry.path);
    assert.equal(cells[2], entry.installedSize.toLocaleString('en-US'));
    assert.equal(cells[3], entry.storedSize.toLocaleString('en-US'));
    assert.equal(cells[4], entry.method);
  }

  await page.click('#open-test');
  await page.waitForFunction(() => /expand correctly/.test(document.getElementById('open-status').textContent));
  assert.deepEqual(await page.locator('#entries td.entry-state').allTextContents(), ['intact', 'intact', 'intact', 'intact']);

  const entry = await download(page, () => page.click('#entries tbody tr:nth-child(3) .entry-download'));
  assert.equal(entry.name, 'FILE0009.bmp');
  assert.ok(entry.bytes.equals(readFileSync(inputs[2])), 'the entry differs from its input');

  const zip = await download(page, () => page.click('#open-zip'));
  assert.equal(zip.name, 'Sea.World.zip');
  const files = unzipSync(new Uint8Array(zip.bytes));
  assert.deepEqual(Object.keys(files).sort(), listing.entries.map((e) => e.path).sort());
  listing.entries.forEach((e, i) => assert.ok(Buffer.from(files[e.path]).equals(readFileSync(inputs[i])), e.path));
  await suite.screenshot(page, 'open');
  await page.close();
});

describe('a file changed after packing is refused as `veltrane test` refuses it', () => {
  // Each changes the PE checksum's sum: the page says so in plain words, calls
  // no entry intact, and gives entries only behind an explicit choice.
  const cases = [
    { what: 'a byte flipped in an entry', change: (bytes) => { bytes[bytes.length - 5000] ^= 0x40; return bytes; }, broken: [] },
    { what: 'a byte flipped in the stub\'s code', change: (bytes) => { bytes[0x400] ^= 0x01; return bytes; }, broken: [] },
    { what: 'the file cut short', change: (bytes) => bytes.subarray(0, bytes.length - 300), broken: [3] },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const changed = file('Changed.exe', c.change(Buffer.from(readFileSync(installer))));
      let cli = 0;
      try {
        veltrane('test', '-q', changed);
      } catch (e) {
        cli = e.status;
      }
      assert.equal(cli, 2, 'veltrane test refuses it');
      const page = await suite.open();
      assert.equal(await openFile(page, changed), 'changed');
      assert.match(await page.textContent('#open-verdict'), /changed after it was made.*Download it again/);
      const downloads = page.locator('#entries .entry-download');
      for (const button of await downloads.all()) assert.ok(await button.isDisabled());
      assert.ok(await page.locator('#open-zip').isDisabled());

      await page.click('#open-test');
      await page.waitForFunction(() => /can be trusted/.test(document.getElementById('open-status').textContent));
      const states = await page.locator('#entries td.entry-state').allTextContents();
      assert.ok(!states.includes('intact'), states.join(', '));
      for (const i of c.broken) assert.match(states[i], /^damaged/);

      // Asked for, the entries that expand come out all the same.
      await page.check('#open-force');
      const entry = await download(page, () => page.click('#entries tbody tr:nth-child(2) .entry-download'));
      assert.ok(entry.bytes.equals(readFileSync(inputs[1])));
      await page.close();
    });
  }
});

describe('a file that is not an installer gets a sentence, and the page goes on working', () => {
  const cases = [
    { what: 'a text file', make: () => file('readme.txt', 'Hello, this is no installer.\n') },
    { what: 'an empty file', make: () => file('empty.exe', '') },
    { what: 'a Windows program without a payload', make: () => join(binDir, 'veltrane-sample.scr') },
    { what: 'random bytes', make: () => file('noise.exe', Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 40503) >>> 7))) },
    { what: '1 MB of zeros, which has no MZ header', make: () => file('zeros.exe', Buffer.alloc(1 << 20)), says: /no MZ header/ },
    { what: 'the stub alone, without a payload', make: () => join(binDir, 'veltrane-stub.exe'), says: /without contents/ },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const page = await suite.open();
      assert.equal(await openFile(page, c.make()), 'none');
      assert.match(await page.textContent('#open-verdict'), c.says || /is not a Veltrane installer: .+\.$/);
      assert.ok(await page.locator('#open-details').isHidden());
      await page.setInputFiles('#open-input', installer);
      await page.waitForSelector('#open-verdict[data-state=intact]');
      await page.close();
    });
  }
});

describe('the verdicts in German, with no English from the reader', () => {
  const cases = [
    {
      what: 'random bytes',
      make: () => file('zufall.bin', Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 40503) >>> 7))),
      state: 'none',
      verdict: '„zufall.bin“ ist kein Veltrane-Installationsprogramm: Sie ist kein Windows-Programm (ihr fehlt der MZ-Kopf).',
    },
    {
      what: 'a Windows program without a payload',
      make: () => join(binDir, 'veltrane-sample.scr'),
      state: 'none',
      verdict: '„veltrane-sample.scr“ ist kein Veltrane-Installationsprogramm: Sie ist ein Windows-Programm, aber kein Veltrane-Installationsprogramm.',
    },
    {
      what: 'an installer cut short, its first entries intact',
      make: () => {
        const whole = readFileSync(installer);
        return file('Gekappt.exe', whole.subarray(0, whole.length - 300));
      },
      state: 'changed',
      verdict: '„Gekappt.exe“ ist ein Veltrane-Installationsprogramm für „Sea World“, wurde aber nach dem Erstellen verändert oder ist unvollständig; seinem Inhalt ist nicht zu trauen. Laden Sie es erneut von dort herunter, woher Sie es haben. Die Daten des Eintrags liegen außerhalb der Datei (Eintrag 4).',
      entry: 'beschädigt: Die Daten des Eintrags liegen außerhalb der Datei',
    },
    {
      what: 'an installer cut short in its only entry',
      make: () => {
        const one = join(suite.work, 'Einer.exe');
        veltrane('pack', '-q', '-o', one, '--name', 'Einer', join(binDir, 'veltrane-sample.scr'));
        const whole = readFileSync(one);
        return file('Einer-kurz.exe', whole.subarray(0, whole.length - 300));
      },
      state: 'changed',
      verdict: '„Einer-kurz.exe“ ist ein Veltrane-Installationsprogramm für „Einer“, wurde aber nach dem Erstellen verändert oder ist unvollständig; seinem Inhalt ist nicht zu trauen. Laden Sie es erneut von dort herunter, woher Sie es haben. Die Daten des Eintrags liegen außerhalb der Datei (Eintrag 1).',
      entry: 'beschädigt: Die Daten des Eintrags liegen außerhalb der Datei',
    },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const page = await suite.open();
      await page.selectOption('#language', 'de');
      assert.equal(await openFile(page, c.make()), c.state);
      const verdict = await page.textContent('#open-verdict');
      if (typeof c.verdict === 'string') assert.equal(verdict, c.verdict);
      else assert.match(verdict, c.verdict);
      if (c.entry) {
        const states = await page.locator('#entries td.entry-state').allTextContents();
        assert.equal(states[states.length - 1], c.entry);
        await page.click('#open-test');
        await page.waitForFunction(() => /beschädigt/.test(document.getElementById('open-status').textContent));
        assert.equal(await page.textContent('#open-verdict'), verdict);
      }
      await page.close();
    });
  }
});
