import { Alert, Badge, Group, List, Paper, Stack, Text, Title } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import type { Company } from '../api/types';

const kConfidence: Record<string, string> = { high: '高', medium: '中', low: '低（推測を含む）' };

function Heading({ children }: { children: string }) {
  return (
    <Title order={6} mb={4}>
      {children}
    </Title>
  );
}

function Bullets({ items, numbered = false }: { items: readonly string[] | undefined; numbered?: boolean }) {
  if (!items?.length) return <Text size="sm" c="dimmed">—</Text>;
  return (
    <List size="sm" type={numbered ? 'ordered' : 'unordered'} spacing={2} withPadding>
      {items.map((item, i) => (
        <List.Item key={i}>{item}</List.Item>
      ))}
    </List>
  );
}

/** The AI analysis of a company with its call memo: what to say on the phone. */
export function AnalysisPanel({ company }: { company: Pick<Company, 'analysis' | 'callMemo' | 'url'> }) {
  const { analysis, callMemo } = company;
  if (!analysis || !callMemo) {
    return (
      <Paper withBorder p="md">
        <Text size="sm" c="dimmed">
          まだ AI 分析がありません。
          {company.url ? '「AIで分析・文面作成」を実行してください。' : '公式サイトが未登録のため分析できません。'}
        </Text>
      </Paper>
    );
  }
  return (
    <Stack gap="md">
      {callMemo.caution && (
        <Alert color="orange" icon={<IconAlertTriangle size={18} />}>
          <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
            {callMemo.caution}
          </Text>
        </Alert>
      )}
      <div>
        <Heading>会社概要</Heading>
        <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
          {analysis.summary || '—'}
        </Text>
        {!!analysis.services?.length && (
          <Group gap={4} mt={6}>
            {analysis.services.map((s, i) => (
              <Badge key={i} variant="outline" style={{ maxWidth: '100%' }}>
                {s}
              </Badge>
            ))}
          </Group>
        )}
      </div>
      <div>
        <Heading>特徴・実績</Heading>
        <Bullets items={analysis.features} />
      </div>
      <div>
        <Heading>想定課題</Heading>
        <Bullets items={analysis.painPoints} />
      </div>
      <Alert color="blue" title="切り出し">
        <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
          {callMemo.opening || '—'}
        </Text>
      </Alert>
      <div>
        <Heading>話すポイント</Heading>
        <Bullets items={callMemo.points} />
      </div>
      <div>
        <Heading>ヒアリング質問</Heading>
        <Bullets items={callMemo.questions} numbered />
      </div>
      <Text size="xs" c="dimmed">
        分析の確度: {kConfidence[analysis.confidence ?? ''] ?? (analysis.confidence || '—')}
      </Text>
    </Stack>
  );
}
