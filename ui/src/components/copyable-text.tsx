import { ActionIcon, CopyButton, Input, Textarea, Tooltip } from '@mantine/core';
import { IconCheck, IconCopy } from '@tabler/icons-react';
import { useId } from 'react';

interface Props {
  label?: string;
  value: string;
  minRows?: number;
}

/** Read-only text that grows with its content, with a copy button in its top right corner. */
export function CopyableText({ label, value, minRows = 1 }: Props) {
  const id = useId();
  return (
    <div>
      {label !== undefined && <Input.Label htmlFor={id}>{label}</Input.Label>}
      <div style={{ position: 'relative' }}>
        <Textarea
          id={id}
          value={value}
          readOnly
          autosize
          minRows={minRows}
          maxRows={14}
          styles={{ input: { paddingRight: 40 } }}
        />
        <CopyButton value={value} timeout={1500}>
          {({ copied, copy }) => (
            <Tooltip label={copied ? 'コピーしました' : 'コピー'} withArrow position="left">
              <ActionIcon
                variant="subtle"
                color={copied ? 'teal' : 'gray'}
                onClick={copy}
                aria-label="コピー"
                style={{ position: 'absolute', right: 6, top: 6 }}
              >
                {copied ? <IconCheck size={16} /> : <IconCopy size={16} />}
              </ActionIcon>
            </Tooltip>
          )}
        </CopyButton>
      </div>
    </div>
  );
}
