// The shared table of authoring and reading cases (tests/cases/
// verdict_cases.json) through the Studio's bindings: the same WebAssembly
// the page runs, built for Node (veltrane_core_node), gives the verdicts,
// codes and targets the table holds, as the CLI does
// (tests/tool/cli/verdict_cases_test.cpp).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { binDir, root, siteDir, veltrane } from './studio_page.mjs';

const require = createRequire(import.meta.url);
const cases = JSON.parse(readFileSync(join(root, 'tests/cases/verdict_cases.json'), 'utf8'));
let core;
let work;

before(async () => {
  const createVeltraneCore = require(join(siteDir, '..', 'bin', 'veltrane_core_node.cjs'));
  core = await createVeltraneCore();
  work = mkdtempSync(join(tmpdir(), 'veltrane-cases-'));
});
after(() => rmSync(work, { recursive: true, force: true }));

// The bytes an input's content stands for.
function content(spec) {
  const program = (machine) => {
    const bytes = Buffer.alloc(256, 'x');
    bytes.fill(0, 0, 64);
    bytes.write('MZ', 0, 'latin1');
    bytes[60] = 64;
    bytes.write('PE\0\0', 64, 'latin1');
    bytes.writeUInt16LE(machine, 68);
    return bytes;
  };
  if (spec === 'saver') return program(0x14c);
  if (spec.startsWith('machine:')) return program(Number(spec.slice(8)));
  if (spec === 'mz') return Buffer.from('MZ a program', 'latin1');
  if (spec === 'jpeg') return Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x4a, 0x46, 0x49, 0x46, 0]);
  if (spec.startsWith('text:')) return Buffer.from(spec.slice(5), 'utf8');
  return Buffer.alloc(0);
}

const sortedCodes = (diagnostics) => diagnostics.map((d) => d.code).sort();

describe('authoring cases', () => {
  for (const c of cases.authoring) {
    if (c.faces && !c.faces.includes('studio')) continue;
    test(c.name, () => {
      const files = c.inputs.map((input, i) => {
        const bytes = content(input.content);
        return {
          size: bytes.length,
          extension: input.extension || '',
          head: i < 2 ? new Uint8Array(bytes.subarray(0, 4096)) : undefined,
          caption: input.caption,
          // The page gives every numbered file's fingerprint.
          contentDigest: i >= 2 ? createHash('sha256').update(bytes).digest('hex') : undefined,
        };
      });
      const plan = core.plan({ installerName: c.installerName, displayName: c.displayName, firstFileNumber: c.firstFileNumber, files });
      assert.deepEqual(sortedCodes(plan.diagnostics), c.codes);
      if (c.targets) assert.deepEqual(plan.targets.map((t) => t.path), c.targets);
      if (c.change) assert.equal(plan.diagnostics[0].params.change, c.change);
      if (c.other !== undefined) assert.equal(plan.diagnostics[0].params.other, String(c.other));
    });
  }
});

// An installer packed from a saver, a data file and two numbered files,
// changed as a reading case says.
function changed(change) {
  const inputs = [
    ['sea.scr', Buffer.concat([Buffer.from('MZ'), Buffer.alloc(3000, 'saver ')])],
    ['sea.dat', Buffer.alloc(50000, 'Meer Riff Welle ')],
    ['pic.bmp', Buffer.from(Array.from({ length: 700 }, (_, i) => (i * 40503) >>> 7))],
    ['noise.bmp', Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 2654435761) >>> 24))],
  ].map(([name, bytes]) => {
    writeFileSync(join(work, name), bytes);
    return join(work, name);
  });
  const installer = join(work, 'Read.exe');
  veltrane('pack', '-q', '-o', installer, '--name', 'Read', ...inputs.slice(0, 3), '--ext=.BMP', inputs[3]);
  let bytes = readFileSync(installer);
  if (change === 'flipEntry') bytes[bytes.length - 100] ^= 0x40;
  else if (change === 'flipStub') {
    const pe = bytes.readUInt32LE(60);
    bytes[bytes.readUInt32LE(pe + 24 + bytes.readUInt16LE(pe + 20) + 20) + 1] ^= 0x01;
  } else if (change === 'flipCatalogue') {
    const [listing] = JSON.parse(veltrane('list', '--json', installer)).installers;
    bytes[listing.payloadOffset + 34 + 2 * 16 + 13] ^= 0x20;
  } else if (change === 'cut') bytes = bytes.subarray(0, bytes.length - 300);
  else if (change === 'overlap') {
    const [listing] = JSON.parse(veltrane('list', '--json', installer)).installers;
    const record = listing.payloadOffset + 34;
    bytes.copy(bytes, record + 2 * 16, record + 3 * 16, record + 3 * 16 + 4);
    bytes.fill(0, bytes.readUInt32LE(60) + 24 + 64, bytes.readUInt32LE(60) + 24 + 68);
  }
  else if (change === 'stub') bytes = readFileSync(join(binDir, 'veltrane-stub.exe'));
  else if (change === 'empty') bytes = Buffer.alloc(0);
  else if (change === 'zeros') bytes = Buffer.alloc(1 << 20);
  else if (change === 'mzOnly') bytes = content('mz');
  else if (change === 'otherProgram') bytes = content('saver');
  return bytes;
}

describe('reading cases', () => {
  for (const c of cases.reading) {
    test(c.name, () => {
      core.FS.writeFile('/case.exe', changed(c.change));
      const info = core.openInstaller('/case.exe', 'Case.exe');
      assert.ok(info.ok, info.error);
      assert.equal(info.verdict, c.verdict);
      assert.deepEqual(sortedCodes(info.diagnostics), c.codes);
      if (c.reason) assert.equal(info.diagnostics[0].params.reason, c.reason);
      // No entry of a changed file is vouched for.
      assert.equal(info.trustworthy, c.verdict === 'intact' || (c.verdict === 'damaged' && !c.codes.includes('cut')));
      if (info.entryCount) {
        const tested = core.testAll(undefined);
        const states = [...tested.states];
        if (c.verdict === 'intact') assert.ok(states.every((s) => s === 1));
      }
    });
  }
});
