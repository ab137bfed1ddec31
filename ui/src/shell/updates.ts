import { errorText, shellBridge } from './bridge';

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  body: string;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** Asks the shell's update service for an offer. Never rejects; nothing outside the shell. */
export async function checkForUpdate(): Promise<UpdateOffer | undefined> {
  const bridge = shellBridge();
  if (!bridge) return undefined;
  try {
    const offer = await bridge.invoke<UpdateOffer | null>('check_update');
    return offer ?? undefined;
  } catch (error) {
    console.warn('更新の確認に失敗しました', errorText(error));
    return undefined;
  }
}

export async function restartApp(): Promise<void> {
  await shellBridge()?.invoke('restart_app');
}

/**
 * Downloads and installs the offered update, reporting whole percentages (0 until the size is
 * known, 100 when finished), then restarts. Rejects with the service's error.
 */
export async function installUpdate(
  offer: UpdateOffer,
  onProgress: (percent: number) => void,
): Promise<void> {
  const bridge = shellBridge();
  if (!bridge) return;
  const progress = downloadProgress(onProgress);
  await bridge.invoke('install_update', { version: offer.version }, (event) =>
    progress(event as DownloadEvent),
  );
  await restartApp();
}

export function downloadProgress(onProgress: (percent: number) => void) {
  let total = 0;
  let received = 0;
  return (event: DownloadEvent) => {
    if (event.event === 'Started') {
      total = event.data.contentLength ?? 0;
    } else if (event.event === 'Progress') {
      received += event.data.chunkLength;
      if (total > 0) onProgress(Math.round((received / total) * 100));
    } else {
      onProgress(100);
    }
  };
}
