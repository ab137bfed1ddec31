import { Anchor, Stack, Text } from '@mantine/core';
import type { EmailSource } from '../../api/types';
import { formatTime } from '../../lib/format-time';

interface Props {
  emails: readonly string[];
  sources: readonly EmailSource[];
}

/**
 * Each address with where it was published: the pages it was read on with the day of the reading,
 * or 「手入力」 for an address the user typed. The pages open outside the window like the other links.
 */
export function EmailSources({ emails, sources }: Props) {
  return (
    <Stack gap={6}>
      {emails.map((email) => {
        const found = sources.filter((s) => s.email === email);
        return (
          <div key={email} data-testid="email-source">
            <Text size="sm">{email}</Text>
            {found.length === 0 ? (
              <Text size="xs" c="dimmed">
                手入力
              </Text>
            ) : (
              found.map((s) => (
                <Text key={s.pageUrl} size="xs" c="dimmed">
                  掲載元{' '}
                  <Anchor href={s.pageUrl} target="_blank" rel="noopener noreferrer" size="xs">
                    {s.pageUrl}
                  </Anchor>{' '}
                  （{formatTime(s.foundAt, 'YYYY/MM/DD')}）
                </Text>
              ))
            )}
          </div>
        );
      })}
    </Stack>
  );
}
