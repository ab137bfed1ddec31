import { Anchor, Card, Table, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';
import type { Company } from '../../api/types';
import { EmailSources } from './email-sources';

const kWrap = { overflowWrap: 'anywhere' } as const;

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Table.Tr>
      <Table.Th w={100} style={{ verticalAlign: 'top' }}>
        {label}
      </Table.Th>
      <Table.Td style={kWrap}>{children}</Table.Td>
    </Table.Tr>
  );
}

/** How the company can be reached; telephone and web links open outside the window. */
export function ContactInfoCard({ company: c }: { company: Company }) {
  return (
    <Card withBorder>
      <Title order={5} mb="xs">
        会社の連絡先
      </Title>
      <Table>
        <Table.Tbody>
          <Row label="電話">
            {c.phones.length
              ? c.phones.map((p, i) => (
                  <Anchor key={`${i}:${p}`} href={`tel:${p}`} display="block">
                    {p}
                  </Anchor>
                ))
              : '—'}
          </Row>
          <Row label="FAX">{c.faxes.join(' / ') || '—'}</Row>
          <Row label="メール">{c.emails.length ? <EmailSources emails={c.emails} sources={c.emailSources} companySource={c.source} /> : '—'}</Row>
          <Row label="フォーム">
            {c.forms.length
              ? c.forms.map((f) => (
                  <Anchor key={f} href={f} target="_blank" rel="noopener noreferrer" display="block">
                    {f}
                  </Anchor>
                ))
              : '—'}
          </Row>
          <Row label="公式サイト">
            {c.url ? (
              <Anchor href={c.url} target="_blank" rel="noopener noreferrer">
                {c.url}
              </Anchor>
            ) : (
              '—'
            )}
          </Row>
          <Row label="API費用">
            <Text size="sm">約 {c.apiCostJpy.toFixed(2)} 円</Text>
          </Row>
        </Table.Tbody>
      </Table>
    </Card>
  );
}
