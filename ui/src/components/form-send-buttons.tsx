import { Button } from '@mantine/core';
import { IconExternalLink } from '@tabler/icons-react';
import { useState } from 'react';
import type { Message } from '../api/types';
import { useStore } from '../store/store-context';

interface Props {
  message: Message;
  canSend: boolean;
  /** Called after the server recorded the form as sent. */
  onSent?(): void;
}

/** Opens a form draft's contact form and records it as sent by hand; the detail and the form page share it. */
export function FormSendButtons({ message: m, canSend, onSent }: Props) {
  const { markFormSent } = useStore();
  const [busy, setBusy] = useState(false);

  async function markSent() {
    setBusy(true);
    const ok = await markFormSent(m.id);
    setBusy(false);
    if (ok) onSent?.();
  }

  return (
    <>
      <Button
        component="a"
        href={canSend ? m.to : undefined}
        target="_blank"
        rel="noopener noreferrer"
        variant="light"
        leftSection={<IconExternalLink size={16} />}
        disabled={!canSend}
      >
        フォームを開く
      </Button>
      <Button disabled={!canSend} loading={busy} onClick={() => void markSent()}>
        送信済みにする
      </Button>
    </>
  );
}
