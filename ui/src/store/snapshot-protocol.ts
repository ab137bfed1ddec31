import type { ServerConnection } from '../api/connection';
import type { SnapshotPatch } from '../lib/snapshot-patch';

/** The page asks the snapshot worker for a load. */
export interface LoadRequest {
  id: number;
  connection: ServerConnection;
}

/** The worker's answer: the first snapshot as text, then only what changed. */
export type LoadReply =
  | { id: number; kind: 'full'; text: string }
  | { id: number; kind: 'patch'; patch: SnapshotPatch }
  | { id: number; kind: 'same' }
  | { id: number; kind: 'error'; status: number; message: string };
