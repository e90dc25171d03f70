// Packing speed of the Studio against the native tool: the same files at
// the same level, packed by `veltrane pack` as a process and through the
// page in headless Chromium (from pressing Build to the download being
// offered, reading the files and checking the result included on both
// sides). Prints the median of several runs and checks that both made the
// same bytes.
//   node pack_speed.mjs --corpus DIR [--level 6] [--runs 5]
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import {
  buildAndDownload, fillForm, launch, openStudio, packWithTool, tempDir,
} from '../../tests/studio/studio_page.mjs';

const options = { level: '6', runs: '5' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
if (!options.corpus) {
  console.error('usage: pack_speed.mjs --corpus DIR [--level N] [--runs N]');
  process.exit(1);
}
const level = Number(options.level);
const runs = Number(options.runs);

// The corpus as an installer's files: the sample saver, a data file, and
// every other file numbered, in name order.
const names = readdirSync(options.corpus).filter((n) => n !== 'SOURCES').sort();
const saverName = names.find((n) => n.endsWith('.scr'));
const rest = names.filter((n) => n !== saverName);
const dataName = rest.includes('words.txt') ? 'words.txt' : rest[0];
const settings = {
  saver: join(options.corpus, saverName),
  data: join(options.corpus, dataName),
  numbered: rest.filter((n) => n !== dataName).map((n) => ({ path: join(options.corpus, n) })),
  name: 'Benchmark',
  level,
};
const files = [settings.saver, settings.data, ...settings.numbered.map((n) => n.path)];
const bytes = files.reduce((sum, f) => sum + statSync(f).size, 0);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const work = tempDir('bench');

const native = [];
let nativeBytes;
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  nativeBytes = packWithTool(settings, work);
  native.push(Number(process.hrtime.bigint() - start) / 1e9);
}

const browser = await launch();
const page = await openStudio(browser);
await fillForm(page, settings);
const studio = [];
for (let i = 0; i < runs; ++i) {
  const previous = await page.getAttribute('#download-installer', 'href').catch(() => null);
  const start = process.hrtime.bigint();
  await page.click('#build');
  await page.waitForFunction((before) => {
    const link = document.getElementById('download-installer');
    return link && link.getAttribute('href') !== before;
  }, previous, { polling: 10, timeout: 600000 });
  studio.push(Number(process.hrtime.bigint() - start) / 1e9);
}
const studioBytes = await buildAndDownload(page);
await browser.close();

const mb = bytes / 1e6;
const nativeTime = median(native);
const studioTime = median(studio);
const same = studioBytes.equals(nativeBytes);
console.log(`corpus: ${files.length} files, ${mb.toFixed(2)} MB, level ${level}, median of ${runs} runs`);
console.log(`veltrane pack: ${nativeTime.toFixed(3)} s  ${(mb / nativeTime).toFixed(1)} MB/s`);
console.log(`Studio:        ${studioTime.toFixed(3)} s  ${(mb / studioTime).toFixed(1)} MB/s`);
console.log(`Studio / veltrane pack speed: ${(nativeTime / studioTime).toFixed(2)} (at least 0.5 wanted)`);
console.log(`same installer bytes: ${same ? 'yes' : 'NO'}`);
if (!same) process.exit(1);
