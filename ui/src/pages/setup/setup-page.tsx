import { Alert, Box, Button, Card, Center, Group, Stack, Stepper, Text, TextInput, Textarea, Title } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import type { Service } from '../../api/types';
import { SmtpAccountForm } from '../../components/smtp-account-form';
import { emailError } from '../../lib/input-checks';
import { kUnnamedUser } from '../../lib/user-name';
import { useStore } from '../../store/store-context';
import { strengthsOfText } from './strengths-text';
import { KeyForm } from './key-form';
import { WizardProgress } from './wizard-progress';
import { SetupSummary } from './setup-summary';
import { kGuides, kLastStep, kSteps, stepInfo } from './wizard-steps';

/** The name the server gives the first user until they give theirs; never offered as theirs. */

/** The step a link asked for (`?step=4`), else the first. */
function stepOf(text: string | null): number {
  const step = Number(text);
  return Number.isInteger(step) && step >= 0 && step <= kLastStep ? step : 0;
}

const fallbackService = (key: string): Service => ({
  key, name: key, purpose: '', required: false, guideUrl: '', configured: false, maskedKey: '',
  lastCheckedAt: '', status: '未設定', message: '', oauth: false, available: false,
});

/** The first-run guide: company data, the outside services and the first proposal profile. */
export function SetupPage() {
  const store = useStore();
  const navigate = useNavigate();
  const first = store.profiles[0];
  const [params] = useSearchParams();
  const [step, setStep] = useState(() => stepOf(params.get('step')));
  // The six labelled steps fill the card's 780 px in one row; a window too narrow for the whole
  // card would wrap them onto several rows, so it gets one line with the current step instead.
  const compact = useMediaQuery('(max-width: 54em)');
  const [busy, setBusy] = useState(false);
  const [company, setCompany] = useState({
    ...store.tenant,
    userName: store.currentUser === kUnnamedUser ? '' : store.currentUser,
  });
  const [offer, setOffer] = useState({
    serviceName: first?.serviceName ?? '',
    target: first?.target ?? '',
    strengths: first?.strengths.join('\n') ?? '',
    cta: first?.cta ?? '',
  });
  const service = (key: string) => store.services.find((s) => s.key === key) ?? fallbackService(key);
  const setC = (name: keyof typeof company) => (e: { currentTarget: { value: string } }) => {
    const value = e.currentTarget.value;
    setCompany((c) => ({ ...c, [name]: value }));
  };
  const setO = (name: keyof typeof offer) => (e: { currentTarget: { value: string } }) => {
    const value = e.currentTarget.value;
    setOffer((o) => ({ ...o, [name]: value }));
  };
  const companyInfo = () => ({
    name: company.name.trim(), address: company.address.trim(), phone: company.phone.trim(),
    email: company.email.trim(), userName: company.userName.trim(),
  });
  const mailError = emailError(company.email);
  const info = stepInfo(store.options.pricing, store.options.model);

  async function next() {
    setBusy(true);
    let ok = true;
    if (step === 0) ok = await store.saveCompanyInfo(companyInfo());
    if (step === 5) {
      ok = await store.saveProfile({
        id: first?.id ?? '',
        name: first?.name || offer.serviceName.trim(),
        serviceName: offer.serviceName.trim(),
        target: offer.target.trim(),
        strengths: strengthsOfText(offer.strengths),
        cta: offer.cta.trim(),
        tone: first?.tone || '丁寧かつ簡潔',
        signature: first?.signature ?? '',
        active: true,
      });
    }
    if (step === kLastStep && (await store.saveCompanyInfo(companyInfo(), true))) void navigate('/');
    setBusy(false);
    if (ok && step < kLastStep) setStep(step + 1);
  }

  const nextDisabled =
    (step === 0 && (!company.name.trim() || !company.userName.trim() || mailError !== undefined)) || (step === 5 && !offer.serviceName.trim());

  return (
    <Center mih="100vh" p="md">
      <Card withBorder shadow="sm" w={820} maw="100%" padding="lg">
        <Title order={2}>初期設定</Title>
        <Text c="dimmed" size="sm" mb="md">
          外部サービスはお客様ご自身でご契約いただき、キーを登録します。後から「設定」画面でも変更できます。
        </Text>
        {compact ? (
          <Box mb="lg">
            <WizardProgress step={step} />
          </Box>
        ) : (
          <Stepper
            active={step}
            onStepClick={(i) => i < step && setStep(i)}
            size="xs"
            iconSize={26}
            mb="lg"
            // The six purpose-named steps keep to one row of the card's 780 px.
            styles={{
              separator: { marginInline: 4, minWidth: 4 },
              stepBody: { marginInlineStart: 6 },
              stepLabel: { fontSize: 12 },
              stepDescription: { fontSize: 11 },
            }}
          >
            {kSteps.map(([label, description]) => (
              <Stepper.Step key={label} label={label} description={description} />
            ))}
          </Stepper>
        )}
        <Box mih={280}>
          {step === 0 && (
            <Stack gap="sm">
              <TextInput label="会社名" value={company.name} onChange={setC('name')} placeholder="例: 株式会社サンプル" />
              <TextInput
                label="あなたのお名前（活動履歴・架電記録の担当者に表示）"
                value={company.userName}
                onChange={setC('userName')}
                maxLength={100}
                placeholder="例: 山田 太郎"
              />
              <TextInput
                label="住所（メールの送信者表示に使用）"
                value={company.address}
                onChange={setC('address')}
                placeholder="例: 東京都渋谷区道玄坂1-2-3"
              />
              <TextInput label="電話番号" value={company.phone} onChange={setC('phone')} placeholder="例: 03-0000-0000" />
              <TextInput label="問い合わせ用メール" value={company.email} onChange={setC('email')} placeholder="例: info@example.jp" error={mailError} />
              <Alert color="blue">特定電子メール法により、営業メールには送信者の名称・住所・連絡先の表示が必要です。</Alert>
            </Stack>
          )}
          {step === 1 && <KeyForm key="serper" title={kSteps[1][0]} info={info.serper!} service={service('serper')} steps={kGuides.serper!} />}
          {step === 2 && <KeyForm key="gemini" title={kSteps[2][0]} info={info.gemini!} service={service('gemini')} steps={kGuides.gemini!} />}
          {step === 3 && (
            <Stack>
              <KeyForm key="nta" title={kSteps[3][0]} info={info.nta!} service={service('nta')} steps={kGuides.nta!}>
                <Button color="yellow" variant="light" onClick={() => void store.saveCredential('nta', { pending: true })}>
                  申請済み・発行待ちにする
                </Button>
              </KeyForm>
              <Text size="sm" c="dimmed">
                未登録でも、マップ検索とCSV取込でリード収集できます。
              </Text>
            </Stack>
          )}
          {step === 4 && (
            <Stack gap="xs">
              <Text fw={700} size="lg">
                {kSteps[4][0]}
              </Text>
              <Text size="sm">{info.smtp!.purpose}</Text>
              <Text size="sm">料金の目安: {info.smtp!.cost}</Text>
              <SmtpAccountForm />
            </Stack>
          )}
          {step === 5 && (
            <Stack gap="sm">
              <TextInput label="サービス名" value={offer.serviceName} onChange={setO('serviceName')} placeholder="例: クラウド記帳代行" />
              <TextInput label="想定顧客" value={offer.target} onChange={setO('target')} placeholder="例: 従業員10〜50名の中小企業" />
              <Textarea
                label="強み（1行に1つ）"
                minRows={3}
                autosize
                maxRows={10}
                value={offer.strengths}
                onChange={setO('strengths')}
                placeholder={'例: 月額1万円から\n税理士が毎月確認'}
              />
              <TextInput label="次のアクション（CTA）" value={offer.cta} onChange={setO('cta')} placeholder="例: 15分のオンライン面談" />
            </Stack>
          )}
          {step === kLastStep && <SetupSummary onOpenStep={setStep} />}
        </Box>
        <Group justify="space-between" mt="lg">
          {step === 0 ? (
            <Button variant="default" onClick={() => void navigate('/')}>
              あとで設定
            </Button>
          ) : (
            <Button variant="default" onClick={() => setStep(step - 1)}>
              戻る
            </Button>
          )}
          <Button loading={busy} disabled={nextDisabled} onClick={() => void next()}>
            {step === kLastStep ? 'はじめる' : '次へ'}
          </Button>
        </Group>
      </Card>
    </Center>
  );
}
