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

  // `transfer`: buffers in `args` that move to the worker instead of being
  // copied; the page can no longer use them.
  call(op, args, onProgress, transfer = []) {
    if (this.dead) return Promise.reject(new Error('worker failed'));
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ id, op, args }, transfer);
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

// The workers that build installers. A build compresses whole entries in
// one worker per core the browser reports (every entry is a stream of its
// own), at most one per entry; the first builder then writes the installer
// from their streams with the same writer as `veltrane pack`, which gives
// the same bytes. The service worker, there anyway for the form, is one of
// the compressing workers, so that a build on n cores runs n workers, not
// n + 1, each with its own copy of the module. The builders are kept from
// one build to the next, warm, but for a worker whose memory grew large
// (settle); Cancel and failures end them.
const builders = {
  cores: [],

  take(count) {
    this.cores = this.cores.filter((core) => !core.dead);
    while (this.cores.length < count) this.cores.push(new Core());
    return this.cores.slice(0, count);
  },

  // The workers compressing `count` entries at once: the builders, and the
  // service worker where more than one compresses.
  compressing(count) {
    return count === 1 ? this.take(1) : [...this.take(count - 1), serviceCore()];
  },

  end() {
    for (const core of this.cores.splice(0)) core.terminate();
  },

  // Starts them before the first build, while the form is filled in:
  // starting a worker and compiling its code takes longer than many builds.
  warm() {
    this.take(Math.max(1, (navigator.hardwareConcurrency || 1) - 1));
  },

  // After a build: a worker's memory never shrinks, so one that grew past
  // LARGE_HEAP (holding a large installer or a large file) is ended, and a
  // fresh one started in its place, small and ready for the next build. The
  // service worker is ended only while it has nothing to answer; the next
  // call starts a new one.
  settle() {
    const large = this.cores.filter((core) => !core.dead && core.heap > LARGE_HEAP);
    if (service && !service.dead && service.heap > LARGE_HEAP && service.pending.size === 0) {
      service.terminate();
      service = null;
    }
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
  const cores = builders.compressing(count);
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
      // Cancel ends the builders, not the service worker: it stops after
      // the entry at hand.
      while (next < order.length && !failure && !cores.some((c) => c.dead)) {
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
  if (cores.some((core) => core.dead)) throw new Error('cancelled');
  // Placing the streams takes no time worth showing; checking the
  // installer does.
  // The streams move to the packing worker: no copy stays in the page.
  const files = list.map((f, i) => ({ ...f, stream: streams[i] }));
  const moved = streams.filter(Boolean);
  streams.length = 0;
  return cores[0].call('pack', { ...request, files }, (p) => {
    if (p.phase === 'checking') onProgress(p);
  }, moved);
}
