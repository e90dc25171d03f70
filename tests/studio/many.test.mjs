// The Studio on an installer of 2,000,000 entries (34 MB): the verdict
// comes from the worker while the page goes on answering, the entry table
// shows one page of rows at a time, and Cancel ends a running test.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { binDir, browserSuite, veltrane } from './studio_page.mjs';

const suite = browserSuite('many');
const ENTRIES = 2000000;
let installer;

// The PE checksum of `bytes` with its field at `at` counted as zero.
function peChecksum(bytes, at) {
  let sum = 0;
  const words = bytes.length >>> 1;
  for (let i = 0; i < words; ++i) {
    const offset = i * 2;
    if (offset !== at && offset !== at + 2) sum += bytes[offset] | (bytes[offset + 1] << 8);
    if (sum > 0xffff) sum = (sum & 0xffff) + (sum >>> 16);
  }
  if (bytes.length & 1) sum += bytes[bytes.length - 1];
  sum = (sum & 0xffff) + (sum >>> 16);
  return ((sum & 0xffff) + bytes.length) >>> 0;
}

// An installer as `veltrane pack` lays it out, of `count` one-byte stored
// entries, written directly: packing as many files would take long.
function manyEntries(count) {
  const small = suite.file('Small.exe', '');
  veltrane('pack', '-q', '-o', small, '--name', 'Viele', join(binDir, 'veltrane-sample.scr'));
  const [listing] = JSON.parse(veltrane('list', '--json', small)).installers;
  const stub = readFileSync(join(binDir, 'veltrane-stub.exe')).subarray(0, listing.payloadOffset);
  const catalogueEnd = listing.payloadOffset + 34 + 16 * (count + 1);
  const bytes = Buffer.alloc(catalogueEnd + count);
  stub.copy(bytes);
  bytes.write('Viele', listing.payloadOffset, 'latin1');
  for (let i = 0; i < count; ++i) {
    const record = listing.payloadOffset + 34 + 16 * i;
    bytes.writeUInt32LE(catalogueEnd + i, record);
    bytes.writeUInt32LE(1, record + 4);
    if (i >= 2) bytes.write('.TMP', record + 12, 'latin1');
    bytes[catalogueEnd + i] = 0x41 + (i % 26);
  }
  const field = bytes.readUInt32LE(60) + 24 + 64;
  bytes.writeUInt32LE(peChecksum(bytes, field), field);
  return bytes;
}

before(() => {
  installer = suite.file('Viele.exe', manyEntries(ENTRIES));
  // The tool finds it intact: the page is to say so too.
  veltrane('test', '-q', installer);
});

test('2,000,000 entries: a verdict, a page of rows at a time, and Cancel', async () => {
  const page = await suite.open();
  await page.click('#tab-open');
  await page.setInputFiles('#open-input', installer);
  // The page answers while the worker reads the file.
  assert.equal(await page.evaluate(() => document.getElementById('tab-make').textContent.length > 0), true);
  await page.waitForSelector('#open-verdict[data-state]', { timeout: 600000 });
  assert.equal(await page.getAttribute('#open-verdict', 'data-state'), 'intact');
  assert.match(await page.textContent('#open-verdict'), /2,000,000 files/);

  const rows = page.locator('#entries tbody tr');
  assert.equal(await rows.count(), 100);
  assert.equal(await page.textContent('#open-page'), 'Entries 1–100 of 2,000,000');
  await page.click('#open-next');
  await page.waitForFunction(() => document.querySelector('#entries tbody tr td').textContent === '101');
  assert.equal(await rows.count(), 100);
  assert.equal((await rows.first().locator('td').allTextContents())[1], 'Viele/FILE0098.TMP');

  // Cancel ends a test of every entry; the page goes on working. Both
  // clicks come in one task, so the test is still running when Cancel
  // comes, however fast the machine.
  const offered = await page.evaluate(() => {
    document.getElementById('open-test').click();
    const cancel = document.getElementById('open-cancel');
    const shown = !cancel.hidden;
    cancel.click();
    return shown;
  });
  assert.ok(offered, 'Cancel is offered while the test runs');
  await page.waitForFunction(() => document.getElementById('open-status').textContent === 'Cancelled.');
  assert.ok(await page.locator('#open-cancel').isHidden());
  await page.setInputFiles('#open-input', suite.file('Klein.exe', readFileSync(join(suite.work, 'Small.exe'))));
  await page.waitForSelector('#open-verdict[data-state=intact]');
  await page.close();
});
