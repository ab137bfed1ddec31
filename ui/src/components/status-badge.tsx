import { Badge } from '@mantine/core';
import { kStatusColors } from '../lib/words';

export function StatusBadge({ status }: { status: string }) {
  return (
    <Badge variant="light" color={kStatusColors[status] ?? 'gray'}>
      {status}
    </Badge>
  );
}
