// Real mail servers for the browser suite, started the way the C++ mail tests start theirs: the
// aiosmtpd server of tests/integration/mail/support (AUTH after STARTTLS) and Dovecot run
// unprivileged from a configuration in a temporary folder, both with a throw-away test CA that
// the kovanta-server under test trusts through SSL_CERT_FILE.
//
// The settings form has no IMAP port (the server always reads the mailbox on 993), so Dovecot
// listens on 993 of a loopback address of its own (127.x.y.z), which keeps parallel runs apart.
// When the suite runs as root both servers run as "nobody" (Dovecot refuses root), with the
// capability to bind 993.
import { execFileSync, spawn } from 'node:child_process';
import { randomInt } from 'node:crypto';
import { chownSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { freePort, kUiRoot, sleep } from './harness.mjs';

const kSmtpScript = join(kUiRoot, '..', 'tests', 'integration', 'mail', 'support', 'smtp_server.py');
const kNobody = 65534;
const asRoot = () => process.getuid?.() === 0;

export const kMailUser = 'sender@example.jp';
export const kMailPassword = 'app-pass-7Hq2';

function chownTree(path) {
  chownSync(path, kNobody, kNobody);
  if (!statSync(path).isDirectory()) return;
  for (const name of readdirSync(path)) chownTree(join(path, name));
}

/** A CA and a server certificate for localhost, 127.0.0.1 and `address`, as PEM files in `dir`. */
function makeCertificates(dir, address) {
  mkdirSync(dir, { recursive: true });
  const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  openssl('req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '30', '-subj', '/CN=Kovanta UI test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  openssl('req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost');
  writeFileSync(join(dir, 'server.ext'), [
    `subjectAltName=DNS:localhost,IP:127.0.0.1,IP:${address}`,
    'basicConstraints=CA:FALSE',
    'keyUsage=digitalSignature,keyEncipherment',
    'extendedKeyUsage=serverAuth',
  ].join('\n'));
  openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '30', '-extfile', 'server.ext');
}

function makeMaildir(dir) {
  for (const sub of ['tmp', 'new', 'cur']) mkdirSync(join(dir, sub), { recursive: true });
}

function accepts(host, port) {
  return new Promise((resolve) => {
    const socket = connect({ host, port });
    socket.once('connect', () => socket.end(() => resolve(true)));
    socket.once('error', () => resolve(false));
  });
}

/** Starts a child and collects what it prints; `ended` resolves with its exit code. */
function child(args) {
  const process_ = spawn(args[0], args.slice(1), { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  process_.stdout.on('data', (c) => (output += c));
  process_.stderr.on('data', (c) => (output += c));
  const ended = new Promise((resolve) => process_.once('exit', resolve));
  return { process: process_, ended, output: () => output };
}

async function waitFor(what, started, ready) {
  for (let i = 0; i < 300; i += 1) {
    if (await ready()) return;
    if (started.process.exitCode !== null) break;
    await sleep(50);
  }
  throw new Error(`${what} did not start: ${started.output()}`);
}

function dovecotConfig({ dir, address, root, certs, maildir }) {
  const user = root ? 'nobody' : userInfo().username;
  const uid = root ? kNobody : process.getuid();
  const gid = root ? kNobody : process.getgid();
  writeFileSync(join(dir, 'passwd'), `${kMailUser}:{PLAIN}${kMailPassword}:${uid}:${gid}::${join(dir, '..', 'home')}::userdb_mail=maildir:${maildir}\n`);
  writeFileSync(join(dir, 'dovecot.conf'), `base_dir = ${dir}/run
state_dir = ${dir}/state
log_path = ${dir}/dovecot.log
protocols = imap
listen = ${address}
ssl = required
ssl_cert = <${certs}/server.pem
ssl_key = <${certs}/server.key
default_internal_user = ${user}
default_internal_group = ${root ? 'nogroup' : user}
default_login_user = ${user}
first_valid_uid = 0
disable_plaintext_auth = yes
auth_mechanisms = plain login
auth_failure_delay = 0
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u ${dir}/passwd
}
userdb {
  driver = passwd-file
  args = username_format=%u ${dir}/passwd
}
service imap-login {
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = 993
    ssl = yes
  }
  chroot =
}
service anvil {
  chroot =
}
`);
}

/**
 * Starts both servers. The SMTP server takes kMailUser / kMailPassword on 127.0.0.1:`smtpPort`
 * and delivers every message into that user's maildir, which Dovecot serves on `imapHost`:993.
 */
export async function startMailServers() {
  const root = asRoot();
  const folder = mkdtempSync(join(tmpdir(), 'kovanta-ui-mail-'));
  const imapHost = `127.${randomInt(1, 255)}.${randomInt(0, 256)}.${randomInt(1, 255)}`;
  const certs = join(folder, 'certs');
  const maildir = join(folder, 'mail', 'sender');
  const dovecotDir = join(folder, 'dovecot');
  makeCertificates(certs, imapHost);
  makeMaildir(maildir);
  for (const sub of ['run', 'state']) mkdirSync(join(dovecotDir, sub), { recursive: true });
  mkdirSync(join(folder, 'home'));
  dovecotConfig({ dir: dovecotDir, address: imapHost, root, certs, maildir });
  const smtpLog = join(folder, 'smtp.log');
  writeFileSync(smtpLog, '');
  if (root) chownTree(folder);
  const runAs = root ? ['/usr/bin/setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups'] : [];
  const bindLow = root ? ['--inh-caps=+net_bind_service', '--ambient-caps=+net_bind_service'] : [];

  const smtpPort = await freePort();
  const smtp = child([...runAs, '/usr/bin/python3', kSmtpScript, '--port', String(smtpPort), '--mode', 'starttls',
    '--cert', join(certs, 'server.pem'), '--key', join(certs, 'server.key'), '--user', kMailUser,
    '--password', kMailPassword, '--maildir', maildir, '--log', smtpLog]);
  const dovecot = child([...runAs, ...bindLow, '/usr/sbin/dovecot', '-F', '-c', join(dovecotDir, 'dovecot.conf')]);
  const servers = {
    imapHost,
    smtpHost: '127.0.0.1',
    smtpPort,
    /** The environment that makes a kovanta-server trust the test CA. */
    serverEnv: () => ({ SSL_CERT_FILE: join(certs, 'ca.pem') }),
    /** Messages delivered into the mailbox so far. */
    delivered: () => readdirSync(join(maildir, 'new')).length + readdirSync(join(maildir, 'cur')).length,
    smtpLog: () => readFileSync(smtpLog, 'utf8'),
    /** Places a message in the mailbox as a delivery agent would: an answer arriving. */
    deliver(bytes) {
      const file = join(maildir, 'new', `${Date.now()}.${randomInt(1e9)}.e2e`);
      writeFileSync(file, bytes);
      if (root) chownSync(file, kNobody, kNobody);
    },
    async stop() {
      // The master ends its service processes on SIGTERM; SIGKILL would leave them behind.
      for (const started of [dovecot, smtp]) {
        if (started.process.exitCode === null) started.process.kill('SIGTERM');
        await Promise.race([started.ended, sleep(5000)]);
        if (started.process.exitCode === null) started.process.kill('SIGKILL');
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
  try {
    await waitFor('the SMTP server', smtp, async () => smtp.output().includes('READY'));
    await waitFor('Dovecot', dovecot, () => accepts(imapHost, 993)).catch((error) => {
      let log = '';
      try {
        log = readFileSync(join(dovecotDir, 'dovecot.log'), 'utf8');
      } catch {
        // no log written
      }
      throw new Error(`${error.message}${log}`);
    });
  } catch (error) {
    await servers.stop();
    throw error;
  }
  return servers;
}
