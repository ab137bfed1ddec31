import { Alert, Button } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { useNavigate } from 'react-router';
import { useStore } from '../store/store-context';

export function SetupBanner() {
  const { setupDone } = useStore();
  const navigate = useNavigate();
  if (setupDone) return null;
  return (
    <Alert color="yellow" title="初期設定が完了していません" icon={<IconAlertTriangle />} mb="lg">
      検索API・Gemini・メール送信アカウントを登録すると、収集と文面作成が使えるようになります。
      <div>
        <Button size="xs" mt="xs" color="yellow" onClick={() => void navigate('/setup')}>
          初期設定を開く
        </Button>
      </div>
    </Alert>
  );
}
