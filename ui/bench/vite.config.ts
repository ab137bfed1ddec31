// The benchmark page (bench/ui_snapshot.mjs builds it): the real store and loader under a
// virtualised company list, with hooks the benchmark calls.
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [react()],
  build: { emptyOutDir: true, chunkSizeWarningLimit: 2000 },
});
