import { errorText, shellBridge } from './bridge';

/**
 * Saves downloaded bytes. Inside the shell: into the user's Downloads folder through
 * `save_download`, then shows the file in the file manager; returns the saved path. In a browser:
 * an ordinary download; returns nothing. Rejects with the shell's error text when saving fails.
 */
export async function saveFile(
  fileName: string,
  bytes: Uint8Array,
  mediaType = 'application/octet-stream',
): Promise<string | undefined> {
  const bridge = shellBridge();
  if (!bridge) {
    browserDownload(fileName, bytes, mediaType);
    return undefined;
  }
  const path = await bridge.invoke<string>('save_download', {
    fileName,
    contents: Array.from(bytes),
  });
  bridge.invoke('reveal_file', { path }).catch((error: unknown) => {
    console.warn('保存先を開けません', errorText(error));
  });
  return path;
}

function browserDownload(fileName: string, bytes: Uint8Array, mediaType: string): void {
  const blob = new Blob([bytes as BlobPart], { type: mediaType });
  const href = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = href;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(href), 1000);
}
