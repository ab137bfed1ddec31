import { Button, Group, NumberInput, PasswordInput, Select, SimpleGrid, Stack, Text, TextInput } from '@mantine/core';
import { IconChevronDown, IconChevronRight } from '@tabler/icons-react';
import { useState } from 'react';
import { emailError, smtpPort } from '../lib/input-checks';
import { kMailPresets, kOtherPreset, tlsText } from '../lib/mail-presets';
import { useStore } from '../store/store-context';
import { CredentialBadge } from './credential-badge';

const kEmpty = {
  host: '', user: '', password: '', from: '', replyTo: '', envelopeFrom: '', imapHost: '', imapUser: '', imapPassword: '',
};
type Fields = typeof kEmpty;

/**
 * The sending mail account with its bounce mailbox. Stored values are never read back: every
 * field starts empty but the port, and a refused save keeps what was typed.
 */
export function SmtpAccountForm({ onSaved }: { onSaved?: () => void }) {
  const { services, saveCredential } = useStore();
  const service = services.find((s) => s.key === 'smtp');
  const [fields, setFields] = useState<Fields>(kEmpty);
  const [port, setPort] = useState<number | string>(587);
  const [busy, setBusy] = useState(false);
  const [presetId, setPresetId] = useState<string | null>(null);
  const [advanced, setAdvanced] = useState(false);
  const preset = kMailPresets.find((p) => p.id === presetId);
  const set = (name: keyof Fields) => (event: { currentTarget: { value: string } }) => {
    const value = event.currentTarget.value;
    setFields((f) => ({ ...f, [name]: value }));
  };

  const sentPort = smtpPort(port);
  const addressErrors = {
    from: emailError(fields.from),
    replyTo: emailError(fields.replyTo),
    envelopeFrom: emailError(fields.envelopeFrom),
  };
  const missing = !fields.host.trim() || !fields.user.trim() || !fields.password || !fields.from.trim();
  const imapIncomplete = fields.imapUser.trim() !== '' && !fields.imapPassword;
  // A folded field that keeps the account from saving stays in view.
  const showAdvanced = advanced || imapIncomplete || addressErrors.envelopeFrom !== undefined;
  const invalid = sentPort === undefined || Object.values(addressErrors).some(Boolean);

  function choosePreset(id: string | null) {
    setPresetId(id);
    const chosen = kMailPresets.find((p) => p.id === id);
    if (!chosen) return;
    setFields((f) => ({ ...f, host: chosen.host, imapHost: chosen.imapHost }));
    setPort(chosen.port);
  }

  async function save() {
    setBusy(true);
    const trimmed = Object.fromEntries(
      Object.entries(fields).map(([k, v]) => [k, k.toLowerCase().includes('password') ? v : v.trim()]),
    ) as Fields;
    const smtp = {
      host: trimmed.host, port: sentPort, user: trimmed.user, password: trimmed.password, from: trimmed.from,
      replyTo: trimmed.replyTo, envelopeFrom: trimmed.envelopeFrom, imapHost: trimmed.imapHost,
      imapUser: trimmed.imapUser, imapPassword: trimmed.imapUser ? trimmed.imapPassword : '',
    };
    const answer = await saveCredential('smtp', { smtp });
    setBusy(false);
    if (answer?.status === '接続OK') {
      setFields(kEmpty);
      onSaved?.();
    }
  }

  return (
    <Stack gap="sm">
      <div>
        <Group gap="xs">
          <Text fw={700}>{service?.name ?? 'メール送信（SMTP）'}</Text>
          <CredentialBadge status={service?.status ?? '未設定'} />
        </Group>
        <Text size="sm" c="dimmed" mt={4}>
          SMTP（アプリパスワード）で接続します。Gmail は「アプリ パスワード」、その他はプロバイダの SMTP 情報を入力してください。
        </Text>
      </div>
      <Select
        label="メールサービス"
        placeholder="お使いのサービスを選ぶと、サーバー名とポートが入ります"
        data={[...kMailPresets.map((p) => ({ value: p.id, label: p.label })), { value: kOtherPreset, label: 'その他（手入力）' }]}
        value={presetId}
        onChange={choosePreset}
        allowDeselect={false}
        description={preset ? `${tlsText(preset.port)}。${preset.note}` : undefined}
      />
      <SimpleGrid cols={{ base: 1, sm: 2 }} spacing="sm">
        <TextInput label="SMTPサーバー" placeholder={preset?.hostHint || 'smtp.example.jp'} value={fields.host} onChange={set('host')} />
        <NumberInput
          label="ポート"
          value={port}
          onChange={setPort}
          allowDecimal={false}
          allowNegative={false}
          error={sentPort === undefined ? 'ポートは 1〜65535 の番号で入力してください（空欄なら 587）' : undefined}
        />
        <TextInput label="ユーザー名" placeholder="sales@example.jp" value={fields.user} onChange={set('user')} autoComplete="off" />
        <PasswordInput label="パスワード" value={fields.password} onChange={set('password')} autoComplete="new-password" />
        <TextInput label="送信元アドレス" placeholder="sales@example.jp" value={fields.from} onChange={set('from')} error={addressErrors.from} />
        <TextInput
          label="返信先（任意）"
          placeholder="info@example.jp"
          description="送信専用アドレスから送るとき、相手の返信をこのアドレスで受けます（Reply-To）"
          value={fields.replyTo}
          onChange={set('replyTo')}
          error={addressErrors.replyTo}
        />
      </SimpleGrid>
      <div>
        <Button
          variant="subtle"
          size="compact-sm"
          px={4}
          leftSection={showAdvanced ? <IconChevronDown size={14} /> : <IconChevronRight size={14} />}
          aria-expanded={showAdvanced}
          onClick={() => setAdvanced((open) => !open)}
        >
          詳細設定（返送の受け取り先・受信サーバー）
        </Button>
      </div>
      {showAdvanced && (
        <SimpleGrid cols={{ base: 1, sm: 2 }} spacing="sm">
          <TextInput
            label="返送の受け取り先（任意）"
            placeholder="空欄なら送信元アドレス"
            description="宛先不明などのエラーメールが届くアドレス（Return-Path）。メールサーバーで送信元アカウントからの利用を許可しておく必要があります"
            value={fields.envelopeFrom}
            onChange={set('envelopeFrom')}
            error={addressErrors.envelopeFrom}
          />
          <TextInput
            label="受信サーバー（IMAP・任意）"
            placeholder="空欄なら SMTP サーバー名から推定（smtp.〜 → imap.〜）"
            description="宛先不明などで返送されたメールを検知するため、受信箱を読み取り専用で確認します（既読にはしません）"
            value={fields.imapHost}
            onChange={set('imapHost')}
          />
          <TextInput
            label="受信箱のユーザー名（任意）"
            placeholder="空欄なら上の SMTP と同じアカウント"
            description="返送の受け取り先を別のアカウントにした場合だけ入力します"
            value={fields.imapUser}
            onChange={set('imapUser')}
            autoComplete="off"
          />
          <PasswordInput
            label="受信箱のパスワード"
            value={fields.imapPassword}
            onChange={set('imapPassword')}
            disabled={!fields.imapUser.trim()}
            autoComplete="new-password"
          />
        </SimpleGrid>
      )}
      {service?.message ? (
        <Text size="sm" c={service.status === '接続OK' ? 'teal' : 'red'}>
          {service.message}
        </Text>
      ) : null}
      <Group justify="flex-end">
        <Button loading={busy} disabled={missing || imapIncomplete || invalid} onClick={() => void save()}>
          保存して接続テスト
        </Button>
      </Group>
    </Stack>
  );
}
