/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

// In a browser (outside the desktop shell) the page learns the server's address and the
// development token from /kovanta-connection.json. `npm run dev` answers it from the environment,
// as scripts/serve.mjs does for the built files; the token never lands in the build.
function connectionFile(): Plugin {
  return {
    name: 'kovanta-connection',
    configureServer(server) {
      server.middlewares.use('/kovanta-connection.json', (_req, res) => {
        res.setHeader('Content-Type', 'application/json');
        res.setHeader('Cache-Control', 'no-store');
        res.end(
          JSON.stringify({
            url: process.env.KOVANTA_SERVER_URL ?? 'http://127.0.0.1:8765',
            token: process.env.KOVANTA_LOCAL_TOKEN ?? '',
          }),
        );
      });
    },
  };
}

export default defineConfig({
  // Relative paths, so the same files work from the shell's embedded origin and any folder.
  base: './',
  plugins: [react(), connectionFile()],
  server: { port: 5173, strictPort: true, host: 'localhost' },
  build: { outDir: 'dist', emptyOutDir: true, chunkSizeWarningLimit: 1500 },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    css: false,
    // The machine is shared with C++ builds; a loaded core makes jsdom renders slow.
    testTimeout: 20000,
  },
});
