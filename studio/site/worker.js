// The Studio's worker: runs the project's code (createVeltraneCore, the
// WebAssembly module) on the files the page sends, over the module's
// in-memory file system. Messages in: {id, op, args}; out: {id, progress}
// while working, then {id, result}. One operation at a time, in order.
'use strict';

const corePromise = createVeltraneCore();
const STUB = '/veltrane/veltrane-stub.exe';
const SAMPLE = '/veltrane/veltrane-sample.scr';
const SLIDESHOW = '/veltrane/veltrane-slideshow.scr';

function removeQuietly(FS, path) {
  try {
    FS.unlink(path);
  } catch (e) {
    // not there: nothing to remove
  }
}

function ensureFolder(FS, path) {
  try {
    FS.mkdir(path);
  } catch (e) {
    // there already
  }
}

// The user's files are read by the module straight from the browser's
// storage (a WORKERFS mount), piece by piece into its own memory, where it
// needs them: this worker keeps no copy of its own. A file that can no
// longer be read (moved, changed or deleted after it was chosen) fails the
// read as an I/O error, and is remembered, so that the answer can say which.
const unreadable = new Set();
let readsGuarded = false;
function guardReads(FS) {
  if (readsGuarded) return;
  readsGuarded = true;
  const workerfs = FS.filesystems.WORKERFS;
  workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
    if (position >= stream.node.size) return 0;
    let bytes;
    try {
      bytes = workerfs.reader.readAsArrayBuffer(stream.node.contents.slice(position, position + length));
    } catch (e) {
      unreadable.add(stream.node.contents);
      throw new FS.ErrnoError(29 /* EIO */);
    }
    const read = bytes.byteLength;
    buffer.set(new Uint8Array(bytes), offset);
    // The piece read is let go at once, not left for the garbage collector.
    bytes.transfer(0);
    return read;
  };
}

let mounts = 0;
// Mounts `files` (File objects) as folder/input0, folder/input1, ...:
// returns the folder.
function mountFiles(FS, files) {
  guardReads(FS);
  const folder = `/files${++mounts}`;
  FS.mkdir(folder);
  FS.mount(FS.filesystems.WORKERFS, { blobs: files.map((data, i) => ({ name: `input${i}`, data })) }, folder);
  return folder;
}

function unmountFiles(FS, folder) {
  FS.unmount(folder);
  FS.rmdir(folder);
}

// Files written in OUTPUT_FOLDER (the installer being packed) are kept in
// pieces of PIECE bytes instead of one array: the in-memory file system
// would otherwise grow the file by copying it, and the finished installer
// is handed to the page piece by piece (handOver), each piece let go as
// soon as the browser has its bytes, so that no second whole copy stands.
const OUTPUT_FOLDER = '/out';
const PIECE = 1 << 20;
let piecesReady = false;
function keepOutputInPieces(FS) {
  ensureFolder(FS, OUTPUT_FOLDER);
  if (piecesReady) return;
  piecesReady = true;
  const memfs = FS.filesystems.MEMFS;
  const folder = FS.lookupPath(OUTPUT_FOLDER).node;
  const create = memfs.createNode;
  memfs.createNode = (parent, ...rest) => {
    const node = create.call(memfs, parent, ...rest);
    if (parent === folder && FS.isFile(node.mode)) {
      node.pieces = [];
      node.node_ops = piecedNodeOps(node.node_ops);
      node.stream_ops = piecedStreamOps(FS, node.stream_ops);
    }
    return node;
  };
}

// Copies between a file's pieces and `bytes`, starting at `position`: into
// the pieces (made as needed) when `write`, else out of them (a piece
// never written reads as zeros).
function copyPieces(node, bytes, position, write) {
  for (let done = 0; done < bytes.length;) {
    const at = position + done;
    const index = Math.floor(at / PIECE);
    const within = at - index * PIECE;
    const n = Math.min(PIECE - within, bytes.length - done);
    const part = bytes.subarray(done, done + n);
    if (write) {
      if (!node.pieces[index]) node.pieces[index] = new Uint8Array(PIECE);
      node.pieces[index].set(part, within);
    } else if (node.pieces[index]) {
      part.set(node.pieces[index].subarray(within, within + n));
    } else {
      part.fill(0);
    }
    done += n;
  }
}

// Cuts or extends the file to `size`; what lies past the old end reads as
// zeros.
function resizePieces(node, size) {
  const kept = Math.ceil(size / PIECE);
  node.pieces.length = Math.min(node.pieces.length, kept);
  const last = node.pieces[kept - 1];
  if (last && size < node.usedBytes) last.fill(0, size - (kept - 1) * PIECE);
  node.usedBytes = size;
}

function piecedNodeOps(ops) {
  return {
    ...ops,
    setattr(node, attr) {
      const { size, ...rest } = attr;
      ops.setattr(node, rest);
      if (size !== undefined) resizePieces(node, size);
    },
  };
}

function piecedStreamOps(FS, ops) {
  return {
    ...ops,
    read(stream, buffer, offset, length, position) {
      const n = Math.max(0, Math.min(length, stream.node.usedBytes - position));
      copyPieces(stream.node, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, n), position, false);
      return n;
    },
    write(stream, buffer, offset, length, position) {
      const { node } = stream;
      copyPieces(node, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length), position, true);
      node.usedBytes = Math.max(node.usedBytes, position + length);
      node.timestamp = Date.now();
      return length;
    },
    // Not mappable: the module reads it instead.
    mmap() {
      throw new FS.ErrnoError(43 /* ENODEV */);
    },
  };
}

// The file at `path`, kept in pieces, as a Blob made of one part per
// piece; each piece is let go once its part holds its bytes.
function handOver(FS, path) {
  const { node } = FS.lookupPath(path);
  const parts = [];
  for (let index = 0; index * PIECE < node.usedBytes; ++index) {
    const size = Math.min(PIECE, node.usedBytes - index * PIECE);
    const piece = node.pieces[index] || new Uint8Array(size);
    parts.push(new Blob([piece.subarray(0, size)]));
    node.pieces[index] = null;
    piece.buffer.transfer(0);
  }
  return new Blob(parts);
}

// Runs work(paths) over `files` mounted; an answer that failed because a
// file could not be read says so in the user's words, naming it.
async function withFiles(FS, files, work) {
  unreadable.clear();
  const folder = mountFiles(FS, files);
  try {
    const paths = files.map((_, i) => `${folder}/input${i}`);
    const result = await work(paths);
    const lost = files.find((file) => unreadable.has(file));
    if (result && !result.ok && lost) return { ok: false, error: cannotRead(lost) };
    return named(result, paths.map((path, i) => [path, files[i].name]));
  } finally {
    unmountFiles(FS, folder);
  }
}

function cannotRead(file) {
  return `${file.name}: cannot be read; was it moved, changed or deleted after it was chosen?`;
}

async function writeInput(FS, path, file) {
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (e) {
    throw new Error(cannotRead(file));
  }
  // The file system keeps the bytes read as they are, without a copy.
  FS.writeFile(path, new Uint8Array(bytes), { canOwn: true });
}

// The answer with the in-memory paths in its error replaced by the names
// of the user's files. names: [path, name] pairs; the longest paths go
// first, so that /pack/input1 does not eat the start of /pack/input12.
function named(result, names) {
  if (result && !result.ok && typeof result.error === 'string')
    for (const [path, name] of [...names].sort((a, b) => b[0].length - a[0].length))
      result.error = result.error.split(path).join(name);
  return result;
}

// Posts progress for call `id` at most a few hundred times per call:
// report(phase, done, total).
function progressReporter(id) {
  let last = -1;
  return (phase, done, total) => {
    const permille = total > 0 ? Math.floor((done * 1000) / total) : 0;
    const step = phase === 'checking' ? 1000 + permille : permille;
    if (last < 0 || step - last >= 4 || step < last) {
      last = step;
      postMessage({ id, progress: { phase, done, total } });
    }
  };
}

let showSteps = null;

const operations = {
  // A saver built into the Studio: the sample saver or the slide show.
  async sample(core, { which }) {
    const bytes = core.FS.readFile(which === 'slideshow' ? SLIDESHOW : SAMPLE);
    return { ok: true, bytes: bytes.buffer, transfer: [bytes.buffer] };
  },

  // The data file of a slide show, from its settings.
  // {ok: false, field, value} names a setting the slide show does not know.
  async slideSettings(core, args) {
    const made = core.slideShowSettings(args);
    if (!made.ok) return made;
    const bytes = new TextEncoder().encode(made.text);
    return { ok: true, bytes: bytes.buffer, transfer: [bytes.buffer] };
  },

  // The extension a picture's numbered file gets after its kind, "" when
  // the file is no picture the slide show shows (its first bytes tell), and
  // the orientation the saver shows it in.
  async sniffPicture(core, { file }) {
    return withFiles(core.FS, [file], ([path]) => core.pictureExtension(path));
  },

  // What packing does to a picture, as `veltrane pack --slideshow` does:
  // its verdict, and the scaled picture's bytes where it was scaled.
  // options: {screenWidth, screenHeight, fit, quality}.
  async preparePicture(core, { file, options }) {
    const out = '/picture-scaled';
    try {
      return await withFiles(core.FS, [file], ([path]) => {
        const result = core.preparePicture(path, out, options);
        if (result.ok && result.scaled) {
          const bytes = core.FS.readFile(out);
          result.bytes = bytes.buffer;
          result.transfer = [bytes.buffer];
        }
        return result;
      });
    } finally {
      removeQuietly(core.FS, out);
    }
  },

  // A frame of the slide show laid out as the saver lays it out.
  async slideFrame(core, args) {
    return core.slideFrame(args);
  },

  // The steps of the show's changes, drawn by the saver's own code: a new
  // screen of width x height; then each frame in turn with its caption's
  // band; then the steps of the change to it.
  async showSteps(core, { width, height }) {
    if (showSteps) showSteps.delete();
    showSteps = new core.ShowSteps(width, height);
    return { ok: true };
  },

  // A moving frame's pixels are its enlarged frame's (panZoomView's
  // frameWidth x frameHeight); it takes the next turn.
  async showNext(core, { pixels, coverage, left, top, width, height, moving = false }) {
    const views = showSteps.next(left, top, width, height, moving);
    views.pixels.set(new Uint8Array(pixels));
    views.coverage.set(new Uint8Array(coverage));
    return { ok: true, turn: views.turn };
  },

  // args: {transition, progress, and with motion: seconds, showTransition,
  // leavingMillis, comingMillis}; the coming frame's view where it moves.
  async showStep(core, args) {
    const step = showSteps.step(args);
    const pixels = step.pixels.slice().buffer;
    return { ok: true, pixels, view: step.view, transfer: [pixels] };
  },

  // The part of a moving picture shown at a moment of its motion.
  async panZoomView(core, args) {
    return core.panZoomView(args);
  },

  // The order the saver shows the pictures in.
  async showOrder(core, { order, count, seed }) {
    return core.showOrder(order, count, seed);
  },

  // A project file's text from the form, and the form from one's.
  async writeProject(core, args) {
    return core.writeProject(args);
  },

  async readProject(core, { file }) {
    ensureFolder(core.FS, '/project');
    const path = '/project/project.txt';
    await writeInput(core.FS, path, file);
    try {
      return named(core.readProject(path), [[path, file.name]]);
    } finally {
      removeQuietly(core.FS, path);
    }
  },

  async plan(core, args) {
    return core.plan(args);
  },

  // The ranges of the first number and of the seconds per picture.
  async limits(core) {
    return { ok: true, ...core.limits() };
  },

  // One entry's stream, made as packing makes it, for a build that
  // compresses its entries in several workers: {ok, stream} with the
  // stream's bytes, or null where the entry is stored.
  async compress(core, { file, level, compression }, id) {
    const report = progressReporter(id);
    return withFiles(core.FS, [file], ([path]) => {
      const result = core.compressOne(path, level, compression, (done, total) => report('packing', done, total));
      if (!result.ok || !result.stream) return result;
      const { buffer } = result.stream;
      return { ok: true, stream: buffer, transfer: [buffer] };
    });
  },

  // The installer from the files (each {file, extension}, and a stream
  // where compress made one beforehand: its bytes, or null where the entry
  // is stored); whatever has no stream is compressed here.
  async pack(core, args, id) {
    const { FS } = core;
    ensureFolder(FS, '/pack');
    const made = [];
    const output = `${OUTPUT_FOLDER}/installer.exe`;
    try {
      return await withFiles(FS, args.files.map((f) => f.file), (paths) => {
        const inputs = args.files.map(({ extension, stream }, i) => {
          const input = { path: paths[i], extension };
          if (stream === null) {
            input.stream = '';
          } else if (stream !== undefined) {
            input.stream = `/pack/stream${i}`;
            FS.writeFile(input.stream, new Uint8Array(stream), { canOwn: true });
            made.push(input.stream);
          }
          return input;
        });
        keepOutputInPieces(FS);
        const result = core.pack(
          {
            output,
            stub: STUB,
            displayName: args.displayName,
            firstFileNumber: args.firstFileNumber,
            level: args.level,
            compression: args.compression,
            inputs,
          },
          progressReporter(id),
        );
        if (!result.ok) return result;
        // The installer goes to the page as a Blob, which the browser keeps
        // outside this worker's and the page's memory.
        result.blob = handOver(FS, output);
        return result;
      });
    } finally {
      for (const path of made) removeQuietly(FS, path);
      removeQuietly(FS, output);
    }
  },

  // Opens a file and gives the reader's verdict on it; the module keeps
  // the file's bytes in its own memory.
  async open(core, { file }) {
    ensureFolder(core.FS, '/opened');
    return withFiles(core.FS, [file], ([path]) => core.openInstaller(path, file.name));
  },

  // A page of the opened installer's entries.
  async entries(core, { start, count }) {
    return { ok: true, entries: core.entries(start, count) };
  },

  // Expands every entry, writing nothing: a state per entry (1 intact,
  // 2 damaged) and the first damaged entries' diagnostics.
  async test(core, args, id) {
    const report = progressReporter(id);
    const result = core.testAll((done, total) => report('testing', done, total));
    if (!result.ok) return result;
    const { buffer } = result.states;
    return { ok: true, cut: result.cut, states: buffer, damaged: result.damaged, transfer: [buffer] };
  },

  async extract(core, { index }) {
    const path = '/opened/entry';
    const result = core.expandEntry(index, path);
    if (!result.ok) {
      removeQuietly(core.FS, path);
      return result;
    }
    const bytes = core.FS.readFile(path);
    removeQuietly(core.FS, path);
    return { ok: true, bytes: bytes.buffer, transfer: [bytes.buffer] };
  },

  // A zip of every entry that expands, under the names the installer gives
  // them; the others are listed as failed with their diagnostics.
  async zip(core, { count }, id) {
    const files = {};
    const failed = [];
    const report = progressReporter(id);
    const path = '/opened/entry';
    for (let start = 0; start < count; start += 1000) {
      for (const entry of core.entries(start, 1000)) {
        const result = core.expandEntry(entry.index, path);
        if (result.ok) files[entry.path] = core.FS.readFile(path);
        else failed.push({ index: entry.index, diagnostic: result.diagnostic, error: result.error });
        removeQuietly(core.FS, path);
        report('zipping', entry.index, count);
      }
    }
    const zipped = fflate.zipSync(files, { level: 6, mtime: new Date(1980, 0, 1) });
    return { ok: true, failed, bytes: zipped.buffer, transfer: [zipped.buffer] };
  },
};

let queue = Promise.resolve();
self.onmessage = (event) => {
  const { id, op, args } = event.data;
  queue = queue.then(async () => {
    let result;
    try {
      const core = await corePromise;
      const operation = operations[op];
      result = operation ? await operation(core, args || {}, id) : { ok: false, error: `unknown operation ${op}` };
    } catch (error) {
      result = { ok: false, error: String((error && error.message) || error) };
    }
    const transfer = (result && result.transfer) || [];
    if (result) delete result.transfer;
    // The module's memory never shrinks: the page ends a worker that grew
    // large once it is done with it.
    const core = await corePromise.catch(() => null);
    postMessage({ id, result, heap: core ? core.HEAPU8.length : 0 }, transfer);
  });
};
