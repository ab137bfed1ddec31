import { Alert, Card, Select, Stack, Table } from '@mantine/core';
import { useStore } from '../../store/store-context';
import { BounceCard } from './bounce-card';
import { KeyRow } from './key-row';
import { MailTestCard } from './mail-test-card';
import { OAuthRow } from './oauth-row';

/** Outside services: the keys, the sign-ins, the sending method and the mailbox checks. */
export function ServicesTab() {
  const { services, options, saveOptions } = useStore();
  const sendVia = options.sendVia || 'smtp';
  const configured = (key: string) => services.some((s) => s.key === key && s.configured);
  const methods = [
    { value: 'smtp', label: 'SMTP（アプリパスワード）' },
    { value: 'gmail', label: 'Gmail 連携', disabled: !configured('gmail') },
    { value: 'm365', label: 'Microsoft 365 連携', disabled: !configured('m365') },
  ];

  return (
    <Stack>
      <Alert color="blue">
        外部サービスはお客様ご自身でご契約ください。料金は各サービスから直接請求されます（目安は「API利用料金」で確認できます）。
      </Alert>
      <Table.ScrollContainer minWidth={760}>
        <Table verticalSpacing="sm">
          <Table.Thead style={{ whiteSpace: 'nowrap' }}>
            <Table.Tr>
              <Table.Th>サービス</Table.Th>
              <Table.Th>状態</Table.Th>
              <Table.Th>キー</Table.Th>
              <Table.Th>最終確認</Table.Th>
              <Table.Th />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {services.map((service) =>
              service.oauth ? <OAuthRow key={service.key} service={service} /> : <KeyRow key={service.key} service={service} />,
            )}
          </Table.Tbody>
        </Table>
      </Table.ScrollContainer>
      <Card withBorder>
        <Select
          label="メールの送信方法"
          description="連携済みの方法だけ選べます。送信ドメインの SPF/DKIM 設定を推奨します。"
          data={methods}
          value={sendVia}
          allowDeselect={false}
          onChange={(value) => {
            if (value && value !== sendVia) void saveOptions({ sendVia: value });
          }}
          maw={420}
        />
      </Card>
      {sendVia === 'smtp' && <MailTestCard />}
      <BounceCard smtp={sendVia === 'smtp'} />
    </Stack>
  );
}
