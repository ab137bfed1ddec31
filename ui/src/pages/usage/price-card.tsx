import { Card, Table, Text, Title } from '@mantine/core';
import { useStore } from '../../store/store-context';

const dollars = (n: number) => `$${n.toFixed(2)}`;

/** The models with a usable price pair; the server ignores any other entry. */
function pricedModels(models: Record<string, unknown>): [string, [number, number]][] {
  return Object.entries(models).filter(
    (entry): entry is [string, [number, number]] =>
      Array.isArray(entry[1]) && entry[1].length === 2 && entry[1].every((n) => typeof n === 'number'),
  );
}

export function PriceCard() {
  const { options } = useStore();
  const { pricing, model, fallbackModels } = options;
  const mark = (name: string) => (name === model ? '（使用中）' : fallbackModels.includes(name) ? '（予備）' : '');
  return (
    <Card withBorder>
      <Title order={4} mb="sm">
        単価の設定（100万トークン・1クレジットあたり）
      </Title>
      <Table.ScrollContainer minWidth={480}>
        <Table verticalSpacing="xs">
          <Table.Thead>
            <Table.Tr>
              <Table.Th>サービス / モデル</Table.Th>
              <Table.Th>入力</Table.Th>
              <Table.Th>出力</Table.Th>
              <Table.Th>備考</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {pricedModels(pricing.geminiModels).map(([name, [input, output]]) => (
              <Table.Tr key={name}>
                <Table.Td>
                  {name}
                  {mark(name)}
                </Table.Td>
                <Table.Td>{dollars(input)}</Table.Td>
                <Table.Td>{dollars(output)}</Table.Td>
                <Table.Td>出力は思考トークンを含む</Table.Td>
              </Table.Tr>
            ))}
            <Table.Tr>
              <Table.Td>Serper</Table.Td>
              <Table.Td colSpan={2}>${pricing.serperUsdPerCredit} / クレジット</Table.Td>
              <Table.Td>Starterプラン</Table.Td>
            </Table.Tr>
            <Table.Tr>
              <Table.Td>為替レート</Table.Td>
              <Table.Td colSpan={3}>1ドル = {pricing.usdJpy}円</Table.Td>
            </Table.Tr>
          </Table.Tbody>
        </Table>
      </Table.ScrollContainer>
      <Text size="xs" c="dimmed" mt="xs">
        単価は Kovanta の提供元が配布する最新値で自動更新されます。必要に応じて「設定」で変更できます。
      </Text>
    </Card>
  );
}
