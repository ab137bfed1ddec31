import { Center, Loader, Stack, Text } from '@mantine/core';

export const kStartupFailed =
  'アプリ内のサーバーが起動しませんでした。アプリを再起動してください。続く場合は Kovanta の提供元にお問い合わせください。';

/** What the page shows until the first snapshot has arrived. */
export function StartupScreen({ failed }: { failed: boolean }) {
  return (
    <Center h="100vh" p="md">
      {failed ? (
        <Text c="red" maw={480} role="alert">
          {kStartupFailed}
        </Text>
      ) : (
        <Stack align="center" gap="sm">
          <Loader aria-label="読み込み中" />
          <Text c="dimmed">起動しています…</Text>
        </Stack>
      )}
    </Center>
  );
}
