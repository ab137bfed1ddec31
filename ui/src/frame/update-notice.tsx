import { Button, Group, Progress, Stack, Text } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useEffect, useState } from 'react';
import { errorText, inShell } from '../shell/bridge';
import { checkForUpdate, installUpdate, type UpdateOffer } from '../shell/updates';

const kNoticeId = 'app-update';
let checked = false;

/** Offers an update of the program once per page load, inside the desktop shell only. */
export function UpdateNotice() {
  useEffect(() => {
    if (checked || !inShell()) return;
    checked = true;
    void checkForUpdate().then((offer) => {
      if (!offer) return;
      notifications.show({
        id: kNoticeId,
        title: '新しいバージョンがあります',
        color: 'indigo',
        autoClose: false,
        message: <UpdatePanel offer={offer} />,
      });
    });
  }, []);
  return null;
}

function UpdatePanel({ offer }: { offer: UpdateOffer }) {
  const [percent, setPercent] = useState<number | null>(null);
  const [failure, setFailure] = useState('');

  async function install() {
    setFailure('');
    setPercent(0);
    try {
      await installUpdate(offer, setPercent);
    } catch (error) {
      setPercent(null);
      setFailure(errorText(error));
    }
  }

  return (
    <Stack gap={6}>
      <Text size="sm">
        バージョン {offer.version} が利用できます（現在 {offer.currentVersion}）。
      </Text>
      {offer.body !== '' && (
        <Text size="xs" c="dimmed" style={{ whiteSpace: 'pre-line' }}>
          {offer.body}
        </Text>
      )}
      {percent === null ? (
        <>
          {failure !== '' && (
            <Text size="xs" c="red">
              更新に失敗しました: {failure}
            </Text>
          )}
          <Group gap="xs">
            <Button size="xs" onClick={() => void install()}>
              更新して再起動
            </Button>
            <Button size="xs" variant="default" onClick={() => notifications.hide(kNoticeId)}>
              あとで
            </Button>
          </Group>
        </>
      ) : (
        <>
          <Progress value={percent} animated aria-label="ダウンロードの進み具合" />
          <Text size="xs">ダウンロード中… {percent}%（完了すると自動で再起動します）</Text>
        </>
      )}
    </Stack>
  );
}
