// Veltrane Studio: the page's side of the workers that run the project's
// code (core.js, worker.js); the page talks to them only through these calls.
'use strict';

// A worker running the project's code. Each call returns a promise of the
// worker's answer; a worker that dies rejects every call it had.
class Core {
  constructor() {
    const blob = new Blob([VELTRANE_WORKER_SOURCE], { type: 'text/javascript' });
    this.url = URL.createObjectURL(blob);
    this.worker = new Worker(this.url);
    this.next = 1;
    this.pending = new Map();
    this.worker.onmessage = (event) => {
      const { id, progress, result, heap } = event.data;
      if (heap) this.heap = heap;
      const call = this.pending.get(id);
      if (!call) return;
      if (progress) {
        if (call.onProgress) call.onProgress(progress);
        return;
      }
      this.pending.delete(id);
      call.resolve(result);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error('worker failed'));
    };
  }

  call(op, args, onProgress) {
    if (this.dead) return Promise.reject(new Error('worker failed'));
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ id, op, args });
    });
  }

  fail(error) {
    for (const call of this.pending.values()) call.reject(error);
    this.pending.clear();
    this.dead = true;
  }

  terminate() {
    this.worker.terminate();
    URL.revokeObjectURL(this.url);
    this.fail(new Error('cancelled'));
  }
}

let service = null;
function serviceCore() {
  if (!service || service.dead) service = new Core();
  return service;
}

// The workers that build installers, one per core the browser reports and
// at most one per entry: each compresses whole entries (every entry is a
// stream of its own), then the first writes the installer from their
// streams with the same writer as `veltrane pack`, which gives the same
// bytes. They are kept from one build to the next, warm, but for one whose
// memory grew large (settle); Cancel and failures end them.
const builders = {
  cores: [],

  take(count) {
    this.cores = this.cores.filter((core) => !core.dead);
    while (this.cores.length < count) this.cores.push(new Core());
    return this.cores.slice(0, count);
  },

  end() {
    for (const core of this.cores.splice(0)) core.terminate();
  },

  // Starts them before the first build, while the form is filled in:
  // starting a worker and compiling its code takes longer than many builds.
  warm() {
    this.take(Math.max(1, navigator.hardwareConcurrency || 1));
  },

  // After a build: a worker's memory never shrinks, so one that grew past
  // LARGE_HEAP (holding a large installer or a large file) is ended, and a
  // fresh one started in its place, small and ready for the next build.
  settle() {
    const large = this.cores.filter((core) => !core.dead && core.heap > LARGE_HEAP);
    if (!large.length) return;
    for (const core of large) core.terminate();
    this.warm();
  },
};
const LARGE_HEAP = 64 * 1024 * 1024;

// Builds the installer of `request` in the builders: the worker's answer
// ({ok, blob, installerSize, ...} or {ok: false, error}). onProgress gets
// {phase: 'packing' | 'checking', done, total} over all the workers.
async function packInWorkers(request, onProgress) {
  const { files: list, level, compression } = request;
  const count = compression === 'stored' ? 1 : Math.max(1, Math.min(navigator.hardwareConcurrency || 1, list.length));
  const cores = builders.take(count);
  document.body.dataset.buildWorkers = String(count);
  if (count === 1) return cores[0].call('pack', request, onProgress);

  // The largest entries first, so that no worker is left with a large one
  // when the others are done.
  const order = list.map((_, i) => i).sort((a, b) => list[b].file.size - list[a].file.size || a - b);
  const total = list.reduce((sum, f) => sum + f.file.size, 0);
  const done = list.map(() => 0);
  const streams = [];
  let next = 0;
  let failure = null;
  const report = () => onProgress({ phase: 'packing', done: done.reduce((a, b) => a + b, 0), total });
  // Each worker is asked for its next entry before it is done with the one
  // at hand, so that it never waits for the page between entries.
  await Promise.all(
    [...cores, ...cores].map(async (core) => {
      while (next < order.length && !failure) {
        const i = order[next++];
        const { file } = list[i];
        const answer = await core.call('compress', { file, level, compression }, (p) => {
          done[i] = p.done;
          report();
        });
        if (!answer.ok) {
          failure = failure || answer;
          return;
        }
        streams[i] = answer.stream;
        done[i] = file.size;
        report();
      }
    }),
  );
  if (failure) return failure;
  // Placing the streams takes no time worth showing; checking the
  // installer does.
  const files = list.map((f, i) => ({ ...f, stream: streams[i] }));
  return cores[0].call('pack', { ...request, files }, (p) => {
    if (p.phase === 'checking') onProgress(p);
  });
}
