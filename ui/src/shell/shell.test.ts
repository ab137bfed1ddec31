import { afterEach, describe, expect, it, vi } from 'vitest';
import { saveFile } from './files';
import { installLinkTakeover } from './links';
import { downloadProgress, type DownloadEvent } from './updates';

afterEach(() => {
  delete window.__KOVANTA_SHELL__;
  vi.useRealTimers();
});

function fakeShell(results: Record<string, unknown> = {}) {
  const invoked: [string, unknown][] = [];
  window.__KOVANTA_SHELL__ = {
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      invoked.push([command, args]);
      const result = results[command];
      if (result instanceof Error) throw result.message;
      return result as never;
    }),
  };
  return invoked;
}

describe('saveFile', () => {
  it('in a browser: a download under the file name, its address released after a second', async () => {
    vi.useFakeTimers();
    const created = vi.fn(() => 'blob:x');
    const revoked = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: created, revokeObjectURL: revoked }));
    const clicked: HTMLAnchorElement[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    expect(await saveFile('企業.csv', new Uint8Array([97]), 'text/csv;charset=utf-8')).toBeUndefined();
    expect(clicked[0]!.download).toBe('企業.csv');
    vi.advanceTimersByTime(999);
    expect(revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith('blob:x');
    click.mockRestore();
  });

  it('in the shell: save_download with the bytes as numbers, then the file is shown', async () => {
    const invoked = fakeShell({ save_download: '/home/u/Downloads/a (1).csv' });
    expect(await saveFile('a.csv', new Uint8Array([1, 255]))).toBe('/home/u/Downloads/a (1).csv');
    expect(invoked).toEqual([
      ['save_download', { fileName: 'a.csv', contents: [1, 255] }],
      ['reveal_file', { path: '/home/u/Downloads/a (1).csv' }],
    ]);
  });

  it("in the shell: the shell's error text reaches the caller", async () => {
    fakeShell({ save_download: new Error('ファイルを保存できません: disk full') });
    await expect(saveFile('a.csv', new Uint8Array())).rejects.toBe('ファイルを保存できません: disk full');
  });
});

describe('link take-over in the shell', () => {
  it.each([
    { href: 'https://example.jp/a', external: true },
    { href: 'HTTP://example.jp', external: true },
    { href: 'mailto:a@example.jp', external: true },
    { href: 'tel:078-000-0000', external: true },
    { href: '#/companies', external: false },
    { href: 'javascript:void(0)', external: false },
  ])('$href', ({ href, external }) => {
    const invoked = fakeShell();
    installLinkTakeover();
    const link = document.createElement('a');
    link.setAttribute('href', href);
    link.innerHTML = '<span>go</span>';
    document.body.appendChild(link);
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.querySelector('span')!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(external);
    expect(invoked).toEqual(external ? [['open_external', { url: href }]] : []);
    link.remove();
  });
});

describe('downloadProgress', () => {
  const run = (events: DownloadEvent[]) => {
    const shown: number[] = [];
    const progress = downloadProgress((p) => shown.push(p));
    events.forEach(progress);
    return shown;
  };

  it('shows whole percentages of the known length', () => {
    expect(
      run([
        { event: 'Started', data: { contentLength: 300 } },
        { event: 'Progress', data: { chunkLength: 100 } },
        { event: 'Progress', data: { chunkLength: 100 } },
        { event: 'Finished' },
      ]),
    ).toEqual([33, 67, 100]);
  });

  it('an unknown length stays at 0 until finished', () => {
    expect(
      run([{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 5 } }, { event: 'Finished' }]),
    ).toEqual([100]);
  });
});
