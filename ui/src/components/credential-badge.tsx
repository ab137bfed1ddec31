import { Badge } from '@mantine/core';

const kColors: Record<string, string> = { 接続OK: 'teal', 未設定: 'gray', エラー: 'red', 発行待ち: 'yellow' };

/** The state of a stored key or mail account, in the colour the settings screens share. */
export function CredentialBadge({ status }: { status: string }) {
  return (
    <Badge variant="light" color={kColors[status] ?? 'gray'}>
      {status}
    </Badge>
  );
}
