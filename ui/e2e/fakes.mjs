// kovanta-fakes for the browser suite: the paid outside services as local doubles, and the
// server environment that points a kovanta-server at them.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';

/**
 * The fakes built beside a kovanta-server (<build>/server/… → <build>/tools/fakes/…), or
 * installed in the same folder as it.
 */
export function fakesBesideServer(serverBinary) {
  const candidates = [
    join(dirname(serverBinary), '..', 'tools', 'fakes', 'kovanta-fakes'),
    join(dirname(serverBinary), 'kovanta-fakes'),
  ];
  return candidates.find((path) => existsSync(path));
}

/** Starts kovanta-fakes on a free port; resolves once it prints its address. */
export function startFakes(binary, { sites } = {}) {
  const args = ['--port', '0', ...(sites ? ['--sites', sites] : [])];
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('kovanta-fakes did not start within 10 s')), 10000);
    child.once('exit', (code) => reject(new Error(`kovanta-fakes ended at start (exit ${code})`)));
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(seen);
      if (!found) return;
      clearTimeout(timer);
      child.stdout.resume();
      resolve(new Fakes(child, found[1]));
    });
  });
}

class Fakes {
  constructor(child, url) {
    this.child = child;
    this.url = url;
  }

  /** Merges settings the doubles read at every request (serper, gemini, nta …). */
  async configure(patch) {
    const answer = await fetch(`${this.url}/_control/config`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(patch),
    });
    if (!answer.ok) throw new Error(`fakes config: HTTP ${answer.status}`);
  }

  /** The environment that sends a kovanta-server's outside calls here, with its worker on. */
  serverEnv() {
    return {
      WORKER_ENABLED: 'true',
      WORKER_INTERVAL: '0.5',
      KOVANTA_SERPER_URL: this.url,
      KOVANTA_GEMINI_URL: this.url,
      KOVANTA_NTA_URL: this.url,
      KOVANTA_ALLOW_INTERNAL_SITES: '1',
    };
  }

  stop() {
    if (this.child.exitCode === null) this.child.kill('SIGTERM');
  }
}

/** The keys the doubles accept by default. */
export const kFakeKeys = { serper: 'test-serper-key', gemini: 'test-gemini-key', nta: 'test-nta-id' };
