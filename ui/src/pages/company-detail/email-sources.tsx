import { Anchor, Stack, Text } from '@mantine/core';
import type { EmailSource } from '../../api/types';
import { formatTime } from '../../lib/format-time';

interface Props {
  emails: readonly string[];
  sources: readonly EmailSource[];
  /** The company's lead source: says where an address without a recorded page came from. */
  companySource: string;
}

/**
 * A company's addresses come from reading its site, or from the user's CSV file. Without a
 * recorded page an address was read before pages were kept (or came with the demonstration data),
 * so nobody can say where it was published.
 */
function unrecordedOrigin(companySource: string): string {
  return companySource === 'CSV取込' ? 'CSV取込' : '掲載元不明';
}

/**
 * Each address with where it was published: the pages it was read on with the day of the reading,
 * or where else it came from. The pages open outside the window like the other links.
 */
export function EmailSources({ emails, sources, companySource }: Props) {
  return (
    <Stack gap={6}>
      {emails.map((email) => {
        const found = sources.filter((s) => s.email === email);
        return (
          <div key={email} data-testid="email-source">
            <Text size="sm">{email}</Text>
            {found.length === 0 ? (
              <Text size="xs" c="dimmed">
                {unrecordedOrigin(companySource)}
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
