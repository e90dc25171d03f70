// Veltrane Studio: the files the user chose, kept in the browser's own
// storage (IndexedDB) so that a reload or a closed tab loses nothing. The
// settings of the form are kept apart (localStorage, studio.js).
'use strict';

const keep = {
  db: null,

  open() {
    if (!this.db)
      this.db = new Promise((resolve) => {
        try {
          const request = indexedDB.open('veltrane-studio', 1);
          request.onupgradeneeded = () => request.result.createObjectStore('work');
          request.onsuccess = () => {
            // Another tab deleting or upgrading the storage is not kept
            // waiting by this one.
            request.result.onversionchange = () => {
              request.result.close();
              this.db = null;
            };
            resolve(request.result);
          };
          request.onerror = () => resolve(null);
        } catch (e) {
          // storage off (some private modes): nothing is kept
          resolve(null);
        }
      });
    return this.db;
  },

  async run(mode, use) {
    const db = await this.open();
    if (!db) return undefined;
    return new Promise((resolve) => {
      try {
        const transaction = db.transaction('work', mode);
        const request = use(transaction.objectStore('work'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = () => resolve(undefined);
        transaction.onabort = () => resolve(undefined);
      } catch (e) {
        resolve(undefined);
      }
    });
  },

  // Keeps `work` (files as File objects, which the storage holds with
  // their bytes), replacing what was kept.
  save(work) {
    return this.run('readwrite', (store) => store.put(work, 'current'));
  },

  // What was kept, or undefined.
  load() {
    return this.run('readonly', (store) => store.get('current'));
  },
};
