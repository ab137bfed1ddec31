import { Text } from '@mantine/core';
import { PageHeader } from './page-header';

/** A screen whose content arrives later: its title and a short note. */
export function PlaceholderPage({ title }: { title: string }) {
  return (
    <>
      <PageHeader title={title} />
      <Text c="dimmed">この画面は準備中です。</Text>
    </>
  );
}
