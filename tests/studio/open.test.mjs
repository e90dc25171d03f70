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

test('a damaged installer is named damaged, and its intact entries still come out', async () => {
  const whole = readFileSync(installer);
  const cut = file('Cut.exe', whole.subarray(0, whole.length - 300));
  const page = await suite.open();
  assert.equal(await openFile(page, cut), 'damaged');
  assert.match(await page.textContent('#open-verdict'), /damaged: the entry’s data lies outside the file \(entry 4\)\. The intact entries can still be taken out\.$/);
  await page.click('#open-test');
  await page.waitForFunction(() => /damaged/.test(document.getElementById('open-status').textContent));
  const states = await page.locator('#entries td.entry-state').allTextContents();
  assert.deepEqual(states.slice(0, 3), ['intact', 'intact', 'intact']);
  assert.match(states[3], /^damaged/);
  const entry = await download(page, () => page.click('#entries tbody tr:nth-child(2) .entry-download'));
  assert.ok(entry.bytes.equals(readFileSync(inputs[1])));
  await page.close();
});

describe('a file that is not an installer gets a sentence, and the page goes on working', () => {
  const cases = [
    { what: 'a text file', make: () => file('readme.txt', 'Hello, this is no installer.\n') },
    { what: 'an empty file', make: () => file('empty.exe', '') },
    { what: 'a Windows program without a payload', make: () => join(binDir, 'veltrane-sample.scr') },
    { what: 'random bytes', make: () => file('noise.exe', Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 40503) >>> 7))) },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const page = await suite.open();
      assert.equal(await openFile(page, c.make()), 'none');
      assert.match(await page.textContent('#open-verdict'), /is not a Veltrane installer: .+\.$/);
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
      verdict: '„zufall.bin“ ist kein Veltrane-Installationsprogramm: Sie ist kein Windows-Programm.',
    },
    {
      what: 'a Windows program without a payload',
      make: () => join(binDir, 'veltrane-sample.scr'),
      state: 'none',
      verdict: /^„veltrane-sample\.scr“ ist kein Veltrane-Installationsprogramm: [^a-z]*[A-ZÄÖÜ][^:]*Ressourcen[^:]*\.$/,
    },
    {
      what: 'an installer cut short, its first entries intact',
      make: () => {
        const whole = readFileSync(installer);
        return file('Gekappt.exe', whole.subarray(0, whole.length - 300));
      },
      state: 'damaged',
      verdict: '„Gekappt.exe“ ist ein Veltrane-Installationsprogramm für „Sea World“, aber beschädigt: Die Daten des Eintrags liegen außerhalb der Datei (Eintrag 4). Die intakten Einträge lassen sich trotzdem entnehmen.',
      entry: 'beschädigt: Die Daten des Eintrags liegen außerhalb der Datei',
    },
    {
      what: 'an installer cut short in its only entry: nothing is said to be intact',
      make: () => {
        const one = join(suite.work, 'Einer.exe');
        veltrane('pack', '-q', '-o', one, '--name', 'Einer', join(binDir, 'veltrane-sample.scr'));
        const whole = readFileSync(one);
        return file('Einer-kurz.exe', whole.subarray(0, whole.length - 300));
      },
      state: 'damaged',
      verdict: '„Einer-kurz.exe“ ist ein Veltrane-Installationsprogramm für „Einer“, aber beschädigt: Die Daten des Eintrags liegen außerhalb der Datei (Eintrag 1).',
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
