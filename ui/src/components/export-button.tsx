import { Button } from '@mantine/core';
import { IconFileSpreadsheet } from '@tabler/icons-react';
import { useState } from 'react';
import { apiDownload } from '../api/client';
import { saveFile } from '../shell/files';
import { messageOf } from '../store/actions';
import { showNotice } from '../store/notify';
import { useStore } from '../store/store-context';

interface Props {
  kind: 'companies' | 'activities';
  ids: readonly string[];
}

/** Exports the given records as CSV and saves the file. */
export function ExportButton({ kind, ids }: Props) {
  const { reload } = useStore();
  const [busy, setBusy] = useState(false);

  async function run() {
    setBusy(true);
    try {
      const { bytes, fileName } = await apiDownload(`/api/export/${kind}`, { ids });
      const path = await saveFile(fileName, bytes, 'text/csv;charset=utf-8');
      showNotice({
        color: 'teal',
        title: `${ids.length} 件をCSVに出力しました`,
        message: `保存先: ${path ?? fileName}`,
      });
      await reload();
    } catch (error) {
      showNotice({ color: 'red', title: 'CSVを出力できませんでした', message: messageOf(error) });
    } finally {
      setBusy(false);
    }
  }

  return (
    <Button
      variant="default"
      leftSection={<IconFileSpreadsheet size={16} />}
      disabled={ids.length === 0}
      loading={busy}
      onClick={() => void run()}
    >
      CSV出力
    </Button>
  );
}
